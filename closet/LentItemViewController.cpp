#include "closet/LentItemViewController.h"

#include <string>

#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "model/ReturnClaim.h"
#include "model/AppState.h"
#include "platform/ui/PopBack.h"
#include "platform/ui/UIAlertController.h"

namespace closet {

void LentItemViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    photos_.capture(*imgDisplay, *previousPhotoButton, *nextPhotoButton, *photoDots);
    stack_.capture(*detailScroll, *itemDescrip, *itemDetails);
    itemId_ = model::selectedItemID();
    showSelectedItem();
}

LentItemContent LentItemViewController::contentFrom(const std::vector<model::Item>& items) const {
    return lentItemContent(items, itemId_, model::users(), model::today());
}

bool LentItemViewController::showsOlderRecords() {
    return contentFrom(model::recordedCurrentUser().borrowed) != shown_;
}

void LentItemViewController::showCurrentRecords() {
    const std::vector<model::Item>& borrowed = model::recordedCurrentUser().borrowed;
    if (!holdsItem(borrowed, itemId_)) {
        platform::popBack(navigationController(), 1, true);
        return;
    }
    model::closetItems() = borrowed;
    showSelectedItem();
}

void LentItemViewController::showSelectedItem() {
    const LentItemContent content = contentFrom(model::closetItems());
    shown_ = content;
    daysLeft->setText(content.daysLeft);
    showText(*priceDisplay, content.priceDisplay);
    showText(*distDisplay, content.distDisplay);
    showText(*sizeDetail, content.sizeDetail);
    showItemPicture(*imgDisplay, content.imgDisplay);
    showPhotos(photos_, content.photos);
    showText(*itemDescrip, content.itemDescrip);
    showDetails(*itemDetails, content.itemDetails);
    showText(*userName, content.userName);
    showProfilePicture(*profPic, content.profPic);
    // Lines the storyboard leaves empty: a screen shown again must not keep an older loan's.
    dueDateDisplay->setText(content.dueDate.value_or(""));
    loanCostDisplay->setText(content.loanCost.value_or(""));
    nameForScreenReaders(*imgDisplay, content.itemDescrip, *profPic, content.personName);
    returnedButton->setHidden(!content.canClaimReturn);
    claimNote->setHidden(!content.claimNote);
    claimNote->setText(content.claimNote.value_or(""));
    stack_.layOut();
}

// The claim is shown on this screen at once, read from the user's updated borrowed list; a
// refusal or a failed save leaves everything as it was and says so.
void LentItemViewController::returnedItButton(platform::UIView*) {
    const model::ClaimOutcome outcome = model::claimReturned(itemId_);
    if (outcome == model::ClaimOutcome::Claimed) {
        model::closetItems() = model::currentUser().borrowed;
        showSelectedItem();
        return;
    }
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(outcome == model::ClaimOutcome::NotBorrowed ? model::kNotBorrowedAlertTitle : model::kClaimSaveFailedAlertTitle), "",
        platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault));
    presentViewController(alert, true);
}

}  // namespace closet
