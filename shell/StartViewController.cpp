/*
 * Shows the alert on a tap and moves on only from its OK handler, which takes the next scene from
 * the storyboard this controller was loaded from. The alert is an ordinary one built here: neither
 * answer reads contacts or asks the system for permission.
 */
#include "shell/StartViewController.h"

#include "platform/foundation/Console.h"
#include "platform/graphics/UIColor.h"
#include "platform/storyboard/UIStoryboard.h"

namespace shell {

void StartViewController::bind(platform::ClassBinder<StartViewController>& b) {
    b.action("continueButton", &StartViewController::continueButton);
}

const std::string& StartViewController::contactsAlertTitle() {
    static const std::string title = "\"Facebook\" Would Like to Access Your Contacts";
    return title;
}

void StartViewController::viewDidLoad() { UIViewController::viewDidLoad(); }

void StartViewController::continueButton(platform::UIView* sender) {
    (void)sender;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        contactsAlertTitle(), "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Don't Allow", platform::UIAlertActionStyleCancel));
    // The alert owns this handler and the controller presents the alert, so a strong pointer here
    // could keep the two alive through each other. If the controller has gone by the time OK is
    // tapped, nothing happens.
    std::weak_ptr<platform::UIViewController> weakSelf = weak_from_this();
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "OK", platform::UIAlertActionStyleDefault, [weakSelf](platform::UIAlertAction*) {
            auto self = std::static_pointer_cast<StartViewController>(weakSelf.lock());
            if (self) self->showMainScene();
        }));
    alert->view()->setTintColor(platform::UIColor::blueColor());
    presentViewController(alert, true);
}

void StartViewController::showMainScene() {
    auto board = storyboard();
    // A controller created directly in code may have no storyboard; the tap then leaves a console
    // line and the screen stays.
    if (!board) {
        platform::print("StartViewController: not loaded from a storyboard, so there is no \"mainVC\" to show");
        return;
    }
    auto main = board->instantiateViewControllerWithIdentifier("mainVC");
    if (main) presentViewController(main, true);
}

}  // namespace shell
