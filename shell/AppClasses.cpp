#include "shell/AppClasses.h"

#include "browse/BrowseClasses.h"
#include "closet/ClosetClasses.h"
#include "news/NewsClasses.h"
#include "platform/ClassRegistry.h"
#include "shell/AppDelegate.h"
#include "shell/FirstViewController.h"
#include "shell/MainViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/SignUpViewController.h"
#include "shell/StartViewController.h"

namespace shell {

void registerAppClasses() {
    platform::registerObject<AppDelegate>(kAppDelegateClassName);
    platform::registerViewController<StartViewController>("StartViewController");
    platform::registerViewController<FirstViewController>("FirstViewController");
    platform::registerViewController<SignUpViewController>("SignUpViewController");
    platform::registerViewController<MainViewController>("MainViewController");
    platform::registerViewController<SettingsViewController>("SettingsViewController");
    browse::registerBrowseClasses();
    closet::registerClosetClasses();
    news::registerNewsClasses();
}

}  // namespace shell
