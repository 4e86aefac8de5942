#pragma once

// The settings screen the news feed opens: a circular profile picture and four rounded
// buttons. The buttons do nothing in code.

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIViewController.h"

namespace shell {

class SettingsViewController : public platform::UIViewController {
public:
    platform::UIImageView* profileImage = nullptr;
    platform::UIButton* saveChanges = nullptr;
    platform::UIButton* inviteFriends = nullptr;
    platform::UIButton* changePassword = nullptr;
    platform::UIButton* changePicture = nullptr;

    static void bind(platform::ClassBinder<SettingsViewController>& b);

    void viewDidLoad() override;
};

}  // namespace shell
