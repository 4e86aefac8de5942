#include "shell/AppDelegate.h"

#include "browse/CatalogueAhead.h"
#include "model/store/DocumentStore.h"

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
    return true;
}

}  // namespace shell
