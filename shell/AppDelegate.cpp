#include "shell/AppDelegate.h"

namespace shell {

bool AppDelegate::applicationDidFinishLaunchingWithOptions(
    platform::UIApplication* application, const platform::UIApplicationLaunchOptions& options) {
    (void)application;
    (void)options;
    return true;
}

}  // namespace shell
