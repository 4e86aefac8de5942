/*
 * Checks what a guest typed, sends it over the neighbours link and acts on the answer. Sign-up and
 * log-in take the same steps: check the fields, take the password out of its field, set asking_,
 * then send the request with a reply made by replyLeadingTo. That reply ends in heard, which
 * clears asking_ and either shows an alert or signs in and follows the segue. Without a guest, the
 * buttons go straight to their segue.
 */
#include "shell/SignUpViewController.h"

#include <cstring>
#include <memory>

#include "platform/ui/UIAlertController.h"
#include "shell/Credentials.h"

namespace shell {
namespace {

// A field that is not connected reads as empty text, so the checks treat it like one left blank.
std::string fieldText(const platform::UITextField* field) { return field ? field->text() : std::string(); }

// explicit_bzero is used because a compiler may drop a plain memset on memory that is not read
// again. It must run before clear, which sets the size to zero and would leave nothing to
// overwrite.
void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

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
    if (model::isGuest()) return askToSignUp();
    performSegueWithIdentifier("userInfoSegue", this);
}

void SignUpViewController::loginButton(platform::UIView* sender) {
    (void)sender;
    if (model::isGuest()) return askToLogIn();
    performSegueWithIdentifier("tabBarSegue", this);
}

// The text is copied before the field is emptied, and the caller has to wipe the copy it gets.
std::string SignUpViewController::takePassword() {
    std::string password = fieldText(passwordField);
    if (passwordField) passwordField->setText("");
    return password;
}

void SignUpViewController::askToSignUp() {
    if (asking_) return;
    if (!model::neighboursMode()->maySignUp) return showAlert(kSignUpNeedsInvitationText);
    const std::string name = trimmed(fieldText(usernameField));
    const std::string email = trimmed(fieldText(emailField));
    std::string password = fieldText(passwordField);
    // The check works on a copy and leaves the field as it is, so after a problem the person can
    // correct the entry without typing the password again. Only a request that will be sent takes
    // it out of the field.
    const auto problem = signUpProblem(name, email, password);
    wipe(password);
    if (problem) return showAlert(*problem);
    password = takePassword();
    // Set before the call, so that even an answer given during the call would find it set and
    // clear it last.
    asking_ = true;
    model::neighboursMode()->link->signUp(name, email, password, replyLeadingTo("userInfoSegue"));
    wipe(password);
}

void SignUpViewController::askToLogIn() {
    if (asking_) return;
    // An e-mail address names one person; a name may be shared.
    const std::string email = trimmed(fieldText(emailField));
    // With both fields filled the e-mail address wins; the name counts only when the address is
    // blank after trimming.
    const std::string who = email.empty() ? trimmed(fieldText(usernameField)) : email;
    std::string password = fieldText(passwordField);
    const auto problem = logInProblem(who, password);
    wipe(password);
    if (problem) return showAlert(*problem);
    password = takePassword();
    asking_ = true;
    model::neighboursMode()->link->logIn(who, password, replyLeadingTo("tabBarSegue"));
    wipe(password);
}

// Signed in, the app is that person's even when this screen has gone meanwhile.
model::NeighbourLink::Reply SignUpViewController::replyLeadingTo(std::string segue) {
    // Held weakly, so a request still waiting does not keep a closed screen alive. When the screen
    // has gone, a refusal is dropped, as there is nowhere to show it.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    return [weakSelf, segue = std::move(segue)](const model::NeighbourAnswer& answer) {
        if (auto self = std::static_pointer_cast<SignUpViewController>(weakSelf.lock())) {
            self->heard(answer, segue);
        } else if (answer.kind == model::NeighbourAnswer::Kind::signedIn) {
            model::signInAs(answer.userID);
        }
    };
}

// The flag is cleared for every kind of answer, so a refused person can try again. The sign-in
// comes before the segue, so the next screen loads with the new user already in place.
void SignUpViewController::heard(const model::NeighbourAnswer& answer, const std::string& segue) {
    asking_ = false;
    if (answer.kind != model::NeighbourAnswer::Kind::signedIn) {
        return showAlert(answer.kind == model::NeighbourAnswer::Kind::refused ? answer.sentence
                                                                             : std::string(kUnexpectedAnswerText));
    }
    model::signInAs(answer.userID);
    performSegueWithIdentifier(segue, this);
}

void SignUpViewController::showAlert(const std::string& sentence) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(sentence, "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("OK", platform::UIAlertActionStyleDefault, nullptr));
    presentViewController(alert, true);
}

}  // namespace shell
