/*
 * Shows one item of the user's closet, found by the selected item ID, and handles its edit, delete
 * and return buttons. Drawing goes through showSelectedItem, which builds a content value from the
 * shared closetItems list, keeps it as shown_ and spreads it over the outlets. A change to the
 * closet therefore has to be copied into closetItems before the screen is drawn again or left for
 * another one. shown_ also serves as the yardstick for showsOlderRecords, which builds the same
 * content from the recorded user.
 */
#include "closet/BorrowedItemDetailViewController.h"

#include <memory>
#include <string>

#include "closet/AddItemState.h"
#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "closet/ItemEditing.h"
#include "model/Returning.h"
#include "model/AppState.h"
#include "platform/ui/PopBack.h"
#include "platform/ui/UIAlertController.h"

namespace closet {
namespace {

// How faint a button that cannot be pressed is drawn.
constexpr double kDisabledAlpha = 0.4;

}  // namespace

void BorrowedItemDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Both helpers must hold their outlets before showSelectedItem runs, because it fills the
    // pager and lays out the stack.
    stack_.capture(*detailScroll, *itemDescrip, *itemDetails);
    photos_.capture(*itemImage, *previousPhotoButton, *nextPhotoButton, *photoDots);
    showSelectedItem();
}

bool BorrowedItemDetailViewController::showsOlderRecords() {
    // Compares what the screen would display, not the raw records, so a change that leaves this
    // content equal does not count as newer.
    return borrowedItemContent(model::recordedCurrentUser().closet, model::selectedItemID(), model::users()) != shown_;
}

void BorrowedItemDetailViewController::showCurrentRecords() {
    const std::vector<model::Item>& closet = model::recordedCurrentUser().closet;
    // Checked first, so that showSelectedItem is not asked to draw an ID the closet no longer
    // holds.
    if (!holdsItem(closet, model::selectedItemID())) {
        platform::popBack(navigationController(), 1, true);
        return;
    }
    // showSelectedItem reads closetItems, not the recorded closet. Without this copy it would draw
    // the old item again and showsOlderRecords would go on answering true.
    model::closetItems() = closet;
    showSelectedItem();
}

void BorrowedItemDetailViewController::showSelectedItem() {
    const BorrowedItemContent content =
        borrowedItemContent(model::closetItems(), model::selectedItemID(), model::users());
    shown_ = content;
    showText(*priceDetail, content.priceDetail);
    showText(*sizeDetail, content.sizeDetail);
    showItemPicture(*itemImage, content.itemImage);
    showPhotos(photos_, content.photos);
    showText(*itemDescrip, content.itemDescrip);
    showDetails(*itemDetails, content.itemDetails);
    showText(*distanceText, content.distanceText);
    showText(*userName, content.userName);
    showProfilePicture(*profPic, content.profPic);
    nameForScreenReaders(*itemImage, content.itemDescrip, *profPic, content.personName);
    // An item that is out and whose return is claimed gets a visible button with
    // kConfirmReturnTitle, a Delete faded to 0.4 and the note beside it. Once it is home, the
    // button and the note are hidden and Delete is back at 1.0.
    returnButton->setHidden(!content.canMarkReturned);
    returnButton->setTitle(std::string(content.returnClaimed ? kConfirmReturnTitle : kMarkReturnedTitle),
                           platform::UIControlStateNormal);
    // A lent-out item stays until it is back: its Delete is there but cannot be pressed.
    deleteButton->setEnabled(!content.canMarkReturned);
    deleteButton->setAlpha(content.canMarkReturned ? kDisabledAlpha : 1.0);
    deleteNote->setHidden(!content.canMarkReturned);
    // Comes last, after the description and details labels given to the stack have their new
    // texts.
    stack_.layOut();
}

void BorrowedItemDetailViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // viewDidLoad has already drawn the item for the first appearance, so only later ones draw it
    // again.
    if (shownBefore_) showSelectedItem();
    shownBefore_ = true;
}

void BorrowedItemDetailViewController::editItemButton(platform::UIView*) {
    // Set before the segue, so that the form finds the item to change instead of starting a new
    // one.
    itemToEdit() = model::selectedItemID();
    performSegueWithIdentifier("toEditItemPage", this);
}

void BorrowedItemDetailViewController::deleteItemButton(platform::UIView*) {
    // The alert's action keeps only a weak pointer, so it does not hold the screen in memory and
    // does nothing if the screen is gone when Delete is pressed.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(kDeleteAlertTitle), "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle(
        "Delete", platform::UIAlertActionStyleDestructive, [weakSelf](platform::UIAlertAction*) {
            if (auto self = std::static_pointer_cast<BorrowedItemDetailViewController>(weakSelf.lock())) {
                self->deleteConfirmed();
            }
        }));
    alert->addAction(platform::UIAlertAction::actionWithTitle("Cancel", platform::UIAlertActionStyleCancel));
    presentViewController(alert, true);
}

// A deleted item has no screen left: back to where it was opened from, which reads the closet
// anew when it comes on screen.
void BorrowedItemDetailViewController::deleteConfirmed() {
    // Only Deleted changes closetItems and leaves; the other outcomes keep the screen and show an
    // alert. LentOut is handled although the button is disabled for such an item, since the button
    // only reflects the last drawing.
    switch (deleteItem(model::selectedItemID())) {
        case DeleteOutcome::Deleted:
            model::closetItems() = model::currentUser().closet;
            platform::popBack(navigationController(), 1, true);
            return;
        case DeleteOutcome::NotFound: showProblem(kDeleteNotFoundTitle); return;
        case DeleteOutcome::LentOut: showProblem(kDeleteLentOutNote); return;
        case DeleteOutcome::SaveFailed: showProblem(kDeleteSaveFailedTitle); return;
        case DeleteOutcome::BorrowedMeanwhile: showProblem(kDeleteBorrowedMeanwhileTitle); return;
    }
}

void BorrowedItemDetailViewController::showProblem(std::string_view title) {
    auto alert = platform::UIAlertController::alertControllerWithTitle(
        std::string(title), "", platform::UIAlertControllerStyleAlert);
    alert->addAction(platform::UIAlertAction::actionWithTitle("Ok", platform::UIAlertActionStyleDefault));
    presentViewController(alert, true);
}

// After a return the screen shows the item at home, read from the updated closet; a refusal
// or a failed save leaves everything as it was and says so.
void BorrowedItemDetailViewController::markReturnedButton(platform::UIView*) {
    const model::ReturnOutcome outcome = model::markReturned(model::selectedItemID());
    if (outcome == model::ReturnOutcome::Returned) {
        model::closetItems() = model::currentUser().closet;
        showSelectedItem();
        return;
    }
    // Whatever is neither Returned nor NotLent is reported as a failed save, so a new
    // ReturnOutcome would get that title too.
    showProblem(outcome == model::ReturnOutcome::NotLent ? model::kNotLentAlertTitle : model::kReturnSaveFailedAlertTitle);
}

}  // namespace closet
