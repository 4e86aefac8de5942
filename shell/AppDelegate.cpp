#include "shell/AppDelegate.h"

#include "browse/CatalogueAhead.h"
#include "model/NeighbourLink.h"
#include "model/store/DocumentStore.h"
#include "shell/TabsScene.h"

namespace shell {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(
    platform::UIApplication* application, const platform::UIApplicationLaunchOptions& options) {
    (void)application;
    (void)options;
    // The closet needs the whole document once the person is past the first screens: it is
    // read and decoded meanwhile. The browse screen's catalogue of a large document is prepared
    // from its text as soon as the closet takes it, while the closet's refresh goes on writing
    // its copy (MainViewController starts a smaller one's once the first screen is drawn).
    model::setUsersReadAheadHandler([](std::uint64_t documentBytes) {
        if (documentBytes >= browse::kPrepareBesideTheFirstRefreshFrom) browse::prepareCatalogueAhead();
    });
    model::readUserDocumentAhead();
    // A signed-in person of neighbours mode is already past the start screens: the host starts
    // their app again after its idle minutes or a crash, and they come back to the tabs, as an
    // app that keeps its sign-in does. A guest, and the single-person app, start on the start
    // screen of the storyboard. The tabs are made after the read-ahead has started, as on the
    // start screens' road.
    if (model::neighboursMode() && !model::isGuest() && window_) {
        if (auto tabs = makeTabsScene()) window_->setRootViewController(tabs);
    }
    return true;
}

}  // namespace shell
