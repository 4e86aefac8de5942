/*
 * Connects the form's fields and buttons to the storyboard and gives each button its own segue.
 * Neither handler reads the fields.
 */
#include "shell/SignUpViewController.h"

namespace shell {

void SignUpViewController::bind(platform::ClassBinder<SignUpViewController>& b) {
    b.outlet("usernameField", &SignUpViewController::usernameField);
    b.outlet("emailField", &SignUpViewController::emailField);
    b.outlet("passwordField", &SignUpViewController::passwordField);
    b.action("signUpButton", &SignUpViewController::signUpButton);
    b.action("loginButton", &SignUpViewController::loginButton);
}

void SignUpViewController::viewDidLoad() { UIViewController::viewDidLoad(); }

void SignUpViewController::signUpButton(platform::UIView* sender) {
    (void)sender;
    // The name has to match the segue's identifier in the storyboard; the controller passes itself
    // as the sender.
    performSegueWithIdentifier("userInfoSegue", this);
}

void SignUpViewController::loginButton(platform::UIView* sender) {
    (void)sender;
    performSegueWithIdentifier("tabBarSegue", this);
}

}  // namespace shell
