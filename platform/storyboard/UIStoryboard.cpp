/*
 * Loads storyboard files, caches the checked documents and makes view controllers, views and
 * segues from their scenes. A document enters the cache only after it has been parsed and each of
 * its scenes has been built once on trial. The calls that create controllers meet in
 * instantiateScene, while loadSceneView and performSegue find a controller's scene again through
 * its sceneId(). Helpers report faults by throwing; storyboardWithFile, instantiateScene and
 * loadSceneView catch them, print the message and return null or a plain view.
 */
#include "platform/storyboard/UIStoryboard.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/foundation/Console.h"
#include "platform/storyboard/StoryboardBuilder.h"
#include "platform/storyboard/StoryboardDocument.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"

namespace platform {
namespace {

// Checked storyboards by file, valid while the file keeps its size and modification time.
struct CachedDocument {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    // Ownership is shared, so storyboards already handed out keep their document when a changed
    // file replaces this entry.
    std::shared_ptr<const StoryboardDocument> document;
};

std::map<std::string, CachedDocument>& documentCache() {
    static std::map<std::string, CachedDocument> cache;
    return cache;
}

// Makes the controller of one scene and, for a scene with a rootScene, calls itself for the root.
// The storyboard is null during the trial build, when no UIStoryboard exists yet.
std::shared_ptr<UIViewController> instantiate(const std::shared_ptr<const StoryboardDocument>& document,
                                              const StoryboardSceneSpec& scene,
                                              const std::shared_ptr<UIStoryboard>& storyboard) {
    // The kind is tested before anything is made, so the cast below only meets classes registered
    // as view controllers.
    const ClassInfo* info = findClass(scene.className);
    if (!info || info->kind != ClassKind::ViewController) {
        throw StoryboardError("Storyboard \"" + document->name + "\": scene \"" + scene.id +
                              "\": key \"class\": no view controller class named \"" + scene.className +
                              "\" is registered");
    }
    auto controller = std::dynamic_pointer_cast<UIViewController>(makeRegisteredObject(scene.className));
    controller->setStoryboardScene(storyboard, scene.id);
    if (!scene.title.empty()) controller->setTitle(scene.title);
    if (!scene.rootScene.empty()) {
        auto* nav = dynamic_cast<UINavigationController*>(controller.get());
        if (!nav) {
            throw StoryboardError("Storyboard \"" + document->name + "\": scene \"" + scene.id +
                                  "\": key \"rootScene\": " + scene.className + " is not a navigation controller");
        }
        // The lookup is dereferenced directly because parseStoryboard has already refused a
        // rootScene that names no scene.
        auto root = instantiate(document, *document->scene(scene.rootScene), storyboard);
        // The parser can only refuse a root scene that has a rootScene key of its own. A root
        // whose class is a navigation controller but lacks that key shows up only here, once the
        // object exists.
        if (dynamic_cast<UINavigationController*>(root.get())) {
            throw StoryboardError("Storyboard \"" + document->name + "\": scene \"" + scene.id +
                                  "\": key \"rootScene\": the root scene cannot be a navigation controller");
        }
        nav->setViewControllers({root});
        // The setting is applied only in this branch, so navigationBarHidden has no effect on a
        // scene without a rootScene.
        nav->setNavigationBarHidden(scene.navigationBarHidden, false);
    }
    return controller;
}

// Builds every scene once against its classes, so faults show when the storyboard loads.
void checkEveryScene(const std::shared_ptr<const StoryboardDocument>& document) {
    for (const auto& scene : document->scenes) {
        auto controller = instantiate(document, scene, nullptr);
        // No view is built for a navigation controller. Its root scene is an entry in the same
        // list and gets its own turn.
        if (dynamic_cast<UINavigationController*>(controller.get())) continue;
        buildSceneView(document, scene, *controller, {}, true);
    }
}

// A cache hit skips both the parse and the trial build. A file that fails is not stored, so the
// next request reads it again.
std::shared_ptr<const StoryboardDocument> loadDocument(const std::filesystem::path& file, const std::string& name) {
    std::error_code error;
    // The error_code form does not throw, so a missing file is reported with the storyboard's
    // name.
    const auto size = std::filesystem::file_size(file, error);
    if (error) throw StoryboardError("Storyboard \"" + name + "\": cannot read " + file.string());
    const auto modified = std::filesystem::last_write_time(file, error);
    auto& cache = documentCache();
    const std::string key = file.string();
    // Both values must match. A file that grew from 1200 to 1250 bytes misses, is read again and
    // overwrites its old entry.
    if (auto found = cache.find(key);
        found != cache.end() && found->second.size == size && found->second.modified == modified) {
        return found->second.document;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StoryboardError("Storyboard \"" + name + "\": cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    std::shared_ptr<const StoryboardDocument> document = parseStoryboard(text.str(), name, file);
    checkEveryScene(document);
    // The size and time were taken before the file was read. If it changes in between, the entry
    // holds the older values and the next call reloads it.
    cache[key] = {modified, size, document};
    return document;
}

}  // namespace

UIStoryboard::UIStoryboard(std::shared_ptr<const StoryboardDocument> document) : document_(std::move(document)) {}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(std::string_view name, const NSBundle* bundle) {
    const NSBundle& source = bundle ? *bundle : NSBundle::mainBundle();
    if (!isPlainFileName(name)) {
        print("Storyboard \"" + std::string(name) + "\": not a storyboard name");
        return nullptr;
    }
    // The name "Main" asks for resource "Main.storyboard" of type "json", that is,
    // Main.storyboard.json.
    auto file = source.URLForResource(std::string(name) + ".storyboard", "json");
    if (!file) {
        print("Storyboard \"" + std::string(name) + "\": no file " + std::string(name) +
              ".storyboard.json in the bundle");
        return nullptr;
    }
    return storyboardWithFile(*file);
}

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithFile(const std::filesystem::path& file) {
    // Must come before loading, because the trial build looks up each scene's class in the
    // registry.
    registerPlatformClasses();
    std::string name = file.filename().string();
    // "Main.storyboard.json" becomes "Main"; a file name without that ending is kept whole.
    if (const auto at = name.find(".storyboard.json"); at != std::string::npos) name = name.substr(0, at);
    try {
        return std::make_shared<UIStoryboard>(loadDocument(file, name));
    } catch (const std::exception& error) {
        print(error.what());
        return nullptr;
    }
}

const std::string& UIStoryboard::name() const { return document_->name; }

std::vector<std::string> UIStoryboard::sceneIds() const {
    std::vector<std::string> ids;
    for (const auto& scene : document_->scenes) ids.push_back(scene.id);
    return ids;
}

// Each call builds a new controller; only the document is shared. The storyboard must be owned by
// a shared_ptr, as storyboardWithFile arranges, because shared_from_this throws otherwise.
std::shared_ptr<UIViewController> UIStoryboard::instantiateScene(const std::string& sceneId) {
    const StoryboardSceneSpec* scene = document_->scene(sceneId);
    if (!scene) {
        print("Storyboard \"" + document_->name + "\" has no scene \"" + sceneId + "\"");
        return nullptr;
    }
    try {
        return instantiate(document_, *scene, shared_from_this());
    } catch (const std::exception& error) {
        print(error.what());
        return nullptr;
    }
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateViewControllerWithIdentifier(std::string_view identifier) {
    // The parser leaves scenes without a storyboardIdentifier out of this map, so they can be
    // reached only by scene id.
    auto found = document_->sceneByIdentifier.find(std::string(identifier));
    if (found == document_->sceneByIdentifier.end()) {
        print("Storyboard \"" + document_->name + "\" doesn't contain a view controller with identifier '" +
              std::string(identifier) + "'");
        return nullptr;
    }
    return instantiateScene(document_->scenes[found->second].id);
}

std::shared_ptr<UIViewController> UIStoryboard::instantiateInitialViewController() {
    return instantiateScene(document_->initialScene);
}

std::shared_ptr<UIView> UIStoryboard::loadSceneView(UIViewController& controller) {
    const StoryboardSceneSpec* scene = document_->scene(controller.sceneId());
    try {
        // Thrown inside the try so that an unknown scene takes the same way out as a failed build:
        // one printed line and an empty view of the screen's size.
        if (!scene) throw StoryboardError("Storyboard \"" + document_->name + "\" has no scene \"" + controller.sceneId() + "\"");
        return buildSceneView(document_, *scene, controller, weak_from_this(), false);
    } catch (const std::exception& error) {
        print(error.what());
        return std::make_shared<UIView>(CGRect{{0, 0}, UIScreen::mainScreen().bounds().size});
    }
}

bool UIStoryboard::performSegue(UIViewController& source, const std::string& identifier, UIResponder* sender) {
    const StoryboardSceneSpec* scene = document_->scene(source.sceneId());
    if (scene) {
        for (const auto& segue : scene->segues) {
            if (segue.identifier == identifier) {
                performSegueEntry(source, segue, sender);
                // True means that the segue was found, not that it ran: the source may have
                // refused it, or its destination may have failed to build.
                return true;
            }
        }
    }
    print("Receiver (" + source.runtimeClassName() + ") has no segue with identifier '" + identifier + "'");
    return false;
}

// The source is asked first, so a refusal costs no destination controller. prepareForSegue must
// run after the destination exists and before the transition starts, which lets the source hand
// data over.
void UIStoryboard::performSegueEntry(UIViewController& source, const StoryboardSegueEntry& segue, UIResponder* sender) {
    if (!source.shouldPerformSegueWithIdentifier(segue.identifier, sender)) return;
    auto destination = instantiateScene(segue.destination);
    // Holds the source alive through the transition. A source that no shared_ptr owns gives null
    // here, and the segue is dropped.
    auto keepSource = source.weak_from_this().lock();
    if (!destination || !keepSource) return;
    UIStoryboardSegue transition(segue.identifier, keepSource, destination, segue.kind);
    source.prepareForSegue(transition, sender);
    transition.perform();
}

}  // namespace platform
