#pragma once

// Storyboards: scenes read from "<bundle>/<name>.storyboard.json" (see
// docs/storyboard-format.md).
//
// Decisions:
// - Loading checks the whole storyboard by building every scene once against its classes:
//   malformed JSON, an unknown class, outlet, action, property or segue destination, an
//   outlet of the wrong type, a missing initial scene. Any fault prints one line naming the
//   storyboard, the scene and the key, and the load gives nil. A checked storyboard is kept
//   (per file, until the file changes), so asking for "Main" again is cheap.
// - A controller made from a scene loads its view from the scene when first asked
//   (outlets, outlet collections, actions, delegates, cell prototypes, segues bound).
// - Unknown identifiers print one line and give nil.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSBundle.h"
#include "platform/storyboard/UIStoryboardSegue.h"
#include "platform/ui/UIViewController.h"

namespace platform {

struct StoryboardDocument;
struct StoryboardSegueEntry;

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    explicit UIStoryboard(std::shared_ptr<const StoryboardDocument> document);

    // "<bundle>/<name>.storyboard.json"; a null bundle is the main bundle.
    static std::shared_ptr<UIStoryboard> storyboardWithName(std::string_view name,
                                                            const NSBundle* bundle = nullptr);
    static std::shared_ptr<UIStoryboard> storyboardWithFile(const std::filesystem::path& file);

    std::shared_ptr<UIViewController> instantiateViewControllerWithIdentifier(std::string_view identifier);
    std::shared_ptr<UIViewController> instantiateInitialViewController();

    const std::string& name() const;
    // Every scene's key, in document order.
    std::vector<std::string> sceneIds() const;
    std::shared_ptr<UIViewController> instantiateScene(const std::string& sceneId);

    // Internal to view controllers: builds the scene's view for `controller`. On a fault
    // (which a checked storyboard does not have) prints one line and gives a plain view.
    std::shared_ptr<UIView> loadSceneView(UIViewController& controller);
    // Internal to view controllers: performs the segue with that identifier from the scene.
    // False (one line printed) when the scene has none.
    bool performSegue(UIViewController& source, const std::string& identifier, UIResponder* sender);
    void performSegueEntry(UIViewController& source, const StoryboardSegueEntry& segue, UIResponder* sender);

private:
    std::shared_ptr<const StoryboardDocument> document_;
};

}  // namespace platform
