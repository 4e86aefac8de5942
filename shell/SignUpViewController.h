#pragma once

// The sign-up form. Nothing typed into it is kept: both buttons lead on into the app
// whatever the fields hold.

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace shell {

class SignUpViewController : public platform::UIViewController {
public:
    platform::UITextField* usernameField = nullptr;
    platform::UITextField* emailField = nullptr;
    platform::UITextField* passwordField = nullptr;

    static void bind(platform::ClassBinder<SignUpViewController>& b);

    void viewDidLoad() override;
    void signUpButton(platform::UIView* sender);
    void loginButton(platform::UIView* sender);
};

}  // namespace shell
