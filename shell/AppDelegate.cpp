#include "shell/AppDelegate.h"

#include "model/DocumentAhead.h"

namespace shell {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(
    platform::UIApplication* application, const platform::UIApplicationLaunchOptions& options) {
    (void)application;
    (void)options;
    // The closet needs the whole document once the person is past the first screens: it is
    // read and decoded meanwhile.
    model::readUserDocumentAhead();
    return true;
}

}  // namespace shell
