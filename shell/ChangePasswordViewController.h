#pragma once

// A neighbour's own password, changed from settings: the current one and the new one, in two
// secure fields, sent to the host of neighbours mode, which keeps the passwords and decides.
//
// Decisions:
// - Plain mistakes (a field left empty, a new password too short) are answered at once, with
//   the sentences sign-up uses; the host checks everything again.
// - Both fields are emptied the moment the request is sent and their texts wiped: nothing of
//   either password stays on the screen or in this app once it is on its way.
// - One request at a time; the answer is said in the line under the button, where the
//   settings screen says its own.

#include <string>

#include "model/NeighbourLink.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace shell {

inline constexpr const char* kCurrentPasswordMissingText = "Please enter your current password.";
inline constexpr const char* kChangingPasswordText = "Changing your password\u2026";
inline constexpr const char* kPasswordChangedText = "Your password is changed.";

class ChangePasswordViewController : public platform::UIViewController {
public:
    platform::UITextField* currentPasswordField = nullptr;
    platform::UITextField* newPasswordField = nullptr;
    platform::UIButton* changeButton = nullptr;
    platform::UILabel* passwordMessage = nullptr;

    static void bind(platform::ClassBinder<ChangePasswordViewController>& b);

    void changePasswordPressed(platform::UIView* sender);

private:
    void say(const std::string& message);
    void heard(const model::NeighbourAnswer& answer);

    bool asking_ = false;
};

}  // namespace shell
