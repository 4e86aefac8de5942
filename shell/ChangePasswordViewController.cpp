/*
 * Checks the two password fields, sends their contents over the neighbours link and shows the
 * outcome in one message line. A press passes through local checks, emptied fields and the
 * request; heard() then ends the request and reports the answer. The asking_ flag spans that whole
 * time, so further presses are ignored until an answer arrives.
 */
#include "shell/ChangePasswordViewController.h"

#include <cstring>
#include <memory>

#include "shell/Credentials.h"

namespace shell {
namespace {

// The bytes are zeroed before clear(), which alone would only set the length to zero.
// explicit_bzero is used because the compiler may not drop it as a dead store.
void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

// The field's text, and the field emptied.
std::string takeText(platform::UITextField* field) {
    if (!field) return {};
    std::string text = field->text();
    field->setText("");
    return text;
}

}  // namespace

void ChangePasswordViewController::bind(platform::ClassBinder<ChangePasswordViewController>& b) {
    b.outlet("currentPasswordField", &ChangePasswordViewController::currentPasswordField);
    b.outlet("newPasswordField", &ChangePasswordViewController::newPasswordField);
    b.outlet("changeButton", &ChangePasswordViewController::changeButton);
    b.outlet("passwordMessage", &ChangePasswordViewController::passwordMessage);
    b.action("changePasswordPressed", &ChangePasswordViewController::changePasswordPressed);
}

void ChangePasswordViewController::changePasswordPressed(platform::UIView*) {
    const auto& mode = model::neighboursMode();
    if (asking_ || !mode || !mode->link) return;
    if (currentPasswordField) currentPasswordField->resignFirstResponder();
    if (newPasswordField) newPasswordField->resignFirstResponder();
    // Checked in place: a plain mistake leaves what was typed, to be mended.
    if (!currentPasswordField || currentPasswordField->text().empty()) return say(kCurrentPasswordMissingText);
    if (!newPasswordField) return;
    {
        // A separate copy is checked so the field keeps its text on a mistake; the copy is wiped
        // whether or not a problem was found.
        std::string next = newPasswordField->text();
        const auto problem = passwordProblem(next);
        wipe(next);
        if (problem) return say(*problem);
    }
    std::string current = takeText(currentPasswordField);
    std::string next = takeText(newPasswordField);
    // Set before the request goes out: if the link answered during the call, setting it afterwards
    // would leave the screen refusing every later press.
    asking_ = true;
    say(kChangingPasswordText);
    // The screen may be gone when the answer comes; the weak pointer then locks to null and the
    // answer is dropped.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    mode->link->changePassword(current, next, [weakSelf](const model::NeighbourAnswer& answer) {
        if (auto self = std::static_pointer_cast<ChangePasswordViewController>(weakSelf.lock())) self->heard(answer);
    });
    wipe(current);
    wipe(next);
}

void ChangePasswordViewController::heard(const model::NeighbourAnswer& answer) {
    asking_ = false;
    using Kind = model::NeighbourAnswer::Kind;
    if (answer.kind == Kind::passwordChanged) return say(kPasswordChangedText);
    // Only a refusal carries a sentence to show; any other kind gets the general text.
    say(answer.kind == Kind::refused ? answer.sentence : std::string(kUnexpectedAnswerText));
}

void ChangePasswordViewController::say(const std::string& message) {
    if (!passwordMessage) return;
    passwordMessage->setText(message);
    // An empty message hides the line.
    passwordMessage->setHidden(message.empty());
}

}  // namespace shell
