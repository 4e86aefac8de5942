/*
 * Ties the app's classes to the names they are created by, and clears the state that outlives a
 * single app run in the process. Registration must come before launch, as appMain does it.
 * Resetting leaves the registrations alone and touches only values and menus.
 */
#include "shell/AppClasses.h"

#include "browse/BrowseClasses.h"
#include "browse/BrowseState.h"
#include "browse/ProductBrowseViewController.h"
#include "closet/AddItemState.h"
#include "closet/AddItemViewController.h"
#include "closet/ClosetClasses.h"
#include "model/AppState.h"
#include "news/NewsClasses.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DropDown.h"
#include "shell/AppDelegate.h"
#include "shell/ChangePasswordViewController.h"
#include "shell/FirstViewController.h"
#include "shell/MainViewController.h"
#include "shell/NeighbourCell.h"
#include "shell/NeighboursViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/SignUpViewController.h"
#include "shell/StartViewController.h"

namespace shell {

void registerAppClasses() {
    // The same constant is passed to UIApplicationMain, so the registered name and the requested
    // one cannot drift apart.
    platform::registerObject<AppDelegate>(kAppDelegateClassName);
    // The lookup goes by this text, not by the C++ type: renaming a class here means keeping the
    // string equal to the storyboard's.
    platform::registerViewController<StartViewController>("StartViewController");
    platform::registerViewController<FirstViewController>("FirstViewController");
    platform::registerViewController<SignUpViewController>("SignUpViewController");
    platform::registerViewController<MainViewController>("MainViewController");
    platform::registerViewController<SettingsViewController>("SettingsViewController");
    platform::registerViewController<NeighboursViewController>("NeighboursViewController");
    platform::registerViewController<ChangePasswordViewController>("ChangePasswordViewController");
    platform::registerView<NeighbourCell>("NeighbourCell");
    browse::registerBrowseClasses();
    closet::registerClosetClasses();
    news::registerNewsClasses();
}

void resetAppValues() {
    model::resetAppState();
    browse::resetBrowseState();
    closet::resetAddItemState();
    // A new process-wide menu has to be added to this list, or its state carries over into the
    // next app.
    for (platform::DropDown* menu : {&browse::categoryMenu(), &browse::sizeMenu(), &browse::sortMenu(),
                                     &closet::itemCategoryMenu(), &closet::itemSizeMenu()}) {
        menu->reset();
    }
    // The appearance belongs to the class, so it is reset once, apart from the separate menus.
    platform::DropDown::resetAppearance();
}

}  // namespace shell
