/*
 * Registration comes first because UIApplicationMain finds the delegate by its registered name.
 */
#include "shell/AppMain.h"

#include "platform/ui/UIApplication.h"
#include "shell/AppClasses.h"
#include "shell/AppDelegate.h"

namespace shell {

int appMain(int argc, char** argv) {
    registerAppClasses();
    return platform::UIApplicationMain(argc, argv, nullptr, kAppDelegateClassName);
}

}  // namespace shell
