#include "closet/BorrowedItemDetailViewController.h"

#include <string>

#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "closet/Returning.h"
#include "model/AppState.h"
#include "platform/ui/UIAlertController.h"

namespace closet {

void BorrowedItemDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    showSelectedItem();
}

void BorrowedItemDetailViewController::showSelectedItem() {
    const BorrowedItemContent content =
        borrowedItemContent(model::closetItems(), model::selectedItemID(), model::users());
    showText(*priceDetail, content.priceDetail);
    showText(*sizeDetail, content.sizeDetail);
    showItemPicture(*itemImage, content.itemImage);
    showText(*itemDescrip, content.itemDescrip);
    showText(*distanceText, content.distanceText);
    showText(*userName, content.userName);
    showProfilePicture(*profPic, content.profPic);
    returnButton->setHidden(!content.canMarkReturned);
}

// After a return the screen shows the item at home, read from the updated closet; a refusal
// or a failed save leaves everything as it was and says so.
void BorrowedItemDetailViewController::markReturnedButton(platform::UIView*) {
    const ReturnOutcome outcome = markReturned(model::selectedItemID());
    if (outcome == ReturnOutcome::Returned) {
        model::closetItems() = model::currentUser().closet;
        showSelectedItem();
        return;
    }
    const std::string_view title =
        outcome == ReturnOutcome::NotLent ? kNotLentAlertTitle : kReturnSaveFailedAlertTitle;
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(title), "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault));
    presentViewController(alert, true);
}

}  // namespace closet
