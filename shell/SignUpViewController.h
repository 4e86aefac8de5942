#pragma once

// The sign-up form. In the single-person app nothing typed into it is kept: both buttons lead
// on into the app whatever the fields hold.
//
// In neighbours mode, for a guest, it is the only door to the tabs: "Sign up" (for a guest who
// came with an invitation) asks the host to make an account of the name, e-mail and password;
// "Log in" asks it to log in with the e-mail address, or the name when no address is typed, and
// the password. The host's answer comes later, on the main run loop: signed in, the app becomes
// that user and goes on as the single-person app does; refused, its sentence is shown in an
// alert. The password field is emptied as soon as the request is made.

#include <string>

#include "model/NeighbourLink.h"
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

private:
    // Neighbours mode, for a guest.
    void askToSignUp();
    void askToLogIn();
    // The password as typed, taken out of its field.
    std::string takePassword();
    model::NeighbourLink::Reply replyLeadingTo(std::string segue);
    void heard(const model::NeighbourAnswer& answer, const std::string& segue);
    void showAlert(const std::string& sentence);

    // A request is on its way: another tap waits for its answer.
    bool asking_ = false;
};

}  // namespace shell
