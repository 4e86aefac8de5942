#include "shell/SettingsViewController.h"

#include "platform/graphics/UIImage.h"

namespace shell {

void SettingsViewController::bind(platform::ClassBinder<SettingsViewController>& b) {
    b.outlet("profileImage", &SettingsViewController::profileImage);
    b.outlet("saveChanges", &SettingsViewController::saveChanges);
    b.outlet("inviteFriends", &SettingsViewController::inviteFriends);
    b.outlet("changePassword", &SettingsViewController::changePassword);
    b.outlet("changePicture", &SettingsViewController::changePicture);
}

void SettingsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    if (profileImage) {
        profileImage->setImage(platform::UIImage::imageNamed("images/wren.png"));
        profileImage->layer().setCornerRadius(profileImage->frame().width() / 2);
        profileImage->setClipsToBounds(true);
    }
    for (platform::UIButton* button : {inviteFriends, saveChanges, changePicture, changePassword}) {
        if (!button) continue;
        button->layer().setCornerRadius(7.0);
        button->setClipsToBounds(true);
    }
}

}  // namespace shell
