#include "closet/LentItemViewController.h"

#include <string>

#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "model/ReturnClaim.h"
#include "model/AppState.h"
#include "model/NeighbourLink.h"
#include "model/store/DocumentStore.h"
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
        tellHostOfClaim();
        return;
    }
    showAlert(std::string(outcome == model::ClaimOutcome::NotBorrowed ? model::kNotBorrowedAlertTitle
                                                                      : model::kClaimSaveFailedAlertTitle),
              "");
}

void LentItemViewController::tellHostOfClaim() {
    const auto& mode = model::neighboursMode();
    if (!mode || !mode->link) return;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    mode->link->claimed(itemId_, [weakSelf, owner = shown_.personName.value_or("")](const model::NeighbourAnswer& answer) {
        auto self = std::static_pointer_cast<LentItemViewController>(weakSelf.lock());
        // A screen left meanwhile has nothing to say: the closet reads the ended loan anyway.
        if (!self || !self->view()->window()) return;
        if (answer.kind == model::NeighbourAnswer::Kind::loanEnded) return self->tellLoanEnded(owner);
        // The claim stands; the host could not end the loan just now and says why.
        if (answer.kind == model::NeighbourAnswer::Kind::refused) self->showAlert(answer.sentence, "");
    });
}

// The item is no longer the user's: the screen goes back once they have read why.
void LentItemViewController::tellLoanEnded(const std::string& ownerName) {
    model::refreshFromDocument();
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(kLoanEndedTitle), loanEndedText(ownerName), platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "Ok", platform::UIAlertActionStyleDefault, [weakSelf](platform::UIAlertAction*) {
            if (auto self = std::static_pointer_cast<LentItemViewController>(weakSelf.lock())) self->showCurrentRecords();
        }));
    presentViewController(alert, true);
}

void LentItemViewController::showAlert(const std::string& title, const std::string& message) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(title, message, platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault));
    presentViewController(alert, true);
}

}  // namespace closet
