/*
 * Runs the closet grid with its lending and borrowing tabs, the profile above it and the start of
 * adding an item. The grid reads the shared closetItems list, while status_lending decides which
 * cell type is filled, so the two must change together before reloadItems. Coming on screen
 * refreshes the model from the document and refills the list for the current tab. A tap on a cell
 * leaves the item's ID in selectedItemID, and a photo from the library reaches the add-item form
 * through pickedImage.
 */
#include "closet/ClosetViewController.h"

#include <memory>

#include "closet/AddItemState.h"
#include "closet/BorrowedCell.h"
#include "closet/DueTexts.h"
#include "closet/ItemCell.h"
#include "closet/TabSwitch.h"
#include "model/AppState.h"
#include "model/ProfilePicture.h"
#include "model/store/DocumentStore.h"
#include "model/ImageRetriever.h"
#include "model/SpokenNames.h"
#include "model/LoanDue.h"
#include "platform/foundation/NumberText.h"
#include "platform/ui/UIAlertController.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIScreen.h"

namespace closet {
namespace {

using platform::CGFloat;

// A lent-out item's cell background, and the due line's dark red.
platform::UIColorPtr outOnLoanGrey() { return platform::UIColor::initWithHue(0.0028, 0.0, 0.82, 1.0); }
platform::UIColorPtr dueSoonRed() { return platform::UIColor::initWithHue(0.0028, 0.97, 0.65, 1.0); }

void showItemPicture(platform::UIImageView& view, const model::Item& item) {
    view.setImage(model::imageForReference(item.image));
    view.setAccessibilityLabel(model::itemPhotoLabel(item.name));
    // Stretches the picture to the whole view without keeping its proportions.
    view.setContentMode(platform::UIViewContentModeScaleToFill);
    view.layer().setBorderWidth(1.0);
}

// Grid cells are reused, so both branches set background, text and text color. If one left
// something out, an item at home could appear in the grey of the lent-out item its cell showed
// before.
void fillLendingCell(ItemCell& cell, const model::Item& item, model::Date today) {
    cell.itemName->setText(item.name);
    showItemPicture(*cell.img_display, item);
    if (!item.borrowed) {
        cell.setBackgroundColor(platform::UIColor::whiteColor());
        cell.due_display->setText(std::string(kNotBorrowedText));
        cell.due_display->setTextColor(platform::UIColor::blackColor());
    } else {
        cell.setBackgroundColor(outOnLoanGrey());
        // A missing claim counts as none. A claimed return takes the place of the days text,
        // whatever the due date.
        const bool claimed = item.return_claimed.value_or(false);
        cell.due_display->setText(claimed ? std::string(kLendingCellClaimedText)
                                          : lendingCellDueText(model::daysUntilDue(item, today)));
        cell.due_display->setTextColor(dueSoonRed());
    }
}

void fillBorrowingCell(BorrowedCell& cell, const model::Item& item, model::Date today) {
    showItemPicture(*cell.img_display, item);
    cell.dist_display->setText("1.2 mi");
    DueLine due = borrowingCellDueLine(model::daysUntilDue(item, today));
    // Replaces the due line together with its overdue flag: an item past its due date turns from
    // red to black once its return is claimed.
    if (item.return_claimed.value_or(false)) due = {std::string(kBorrowingCellClaimedText), false};
    cell.due_display->setText(due.text);
    cell.due_display->setTextColor(due.overdue ? dueSoonRed() : platform::UIColor::blackColor());
    cell.price_display->setText(platform::formatDouble(item.price));
    cell.setBackgroundColor(platform::UIColor::whiteColor());
}

}  // namespace

void ClosetViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    model::refreshFromDocument();
    // Copied after the refresh, so that showsOlderRecords compares against what is displayed.
    shown_ = model::currentUser();

    showProfile();
    model::closetItems() = model::currentUser().closet;
    status_lending = true;

    uploadButton->imageView()->setContentMode(platform::UIViewContentModeScaleAspectFit);
    uploadButton->layer().setCornerRadius(5.0);

    viewOfItems->setContentInset({1.0, 1.0, 1.0, 1.0});
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    // Leaves room for two cells in a row with insets and spacing. On a screen 320 wide a cell is
    // 160 - 3 = 157 wide and 157 * 1.3 = 204.1 high; two cells, both side insets and the gap take
    // 314 + 2 + 1 = 317.
    const CGFloat width = platform::UIScreen::mainScreen().bounds().width() * 0.5 - 3.0;
    layout->setMinimumInteritemSpacing(1.0);
    layout->setItemSize({width, width * 1.3});
    viewOfItems->setCollectionViewLayout(layout);
}

void ClosetViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    showFromDocument();
}

// The refresh has to come first, as the copy in shown_, the profile and the grid are all taken
// from the current user it updates.
void ClosetViewController::showFromDocument() {
    model::refreshFromDocument();
    shown_ = model::currentUser();
    // The settings screen may have changed the name or the picture meanwhile.
    showProfile();
    showItemsOfCurrentTab();
}

bool ClosetViewController::showsOlderRecords() {
    // Only the fields this screen draws from are compared, so a change elsewhere in the user's
    // record does not make it redraw.
    const model::a_User& now = model::recordedCurrentUser();
    return now.owner != shown_.owner || now.profPic != shown_.profPic || now.closet != shown_.closet ||
           now.borrowed != shown_.borrowed;
}

void ClosetViewController::showCurrentRecords() { showFromDocument(); }

void ClosetViewController::showProfile() {
    const model::a_User& user = model::currentUser();
    profilePicture->setImage(model::profilePicture(user.profPic));
    // Half the width as corner radius turns a square picture into a circle, and clipping cuts the
    // image to it. The radius follows the frame at the time of the call, so it is worked out anew
    // each time the profile is shown.
    profilePicture->layer().setCornerRadius(profilePicture->frame().width() * 0.5);
    profilePicture->setClipsToBounds(true);
    profileName->setText(user.owner);
    profilePicture->setAccessibilityLabel(user.owner);
}

void ClosetViewController::showItemsOfCurrentTab() {
    const model::a_User& user = model::currentUser();
    // The tab is left as it was, so a refresh does not throw the user back to lending.
    model::closetItems() = status_lending ? user.closet : user.borrowed;
    reloadItems();
}

// An empty tab says so, and the borrowing tab leads to the items one can borrow.
void ClosetViewController::reloadItems() {
    // Expects closetItems and status_lending to be set already, since the reload asks for the
    // count and the cells from them.
    viewOfItems->reloadData();
    const bool empty = model::closetItems().empty();
    emptyLabel->setText(status_lending ? kNothingToLendText : kNothingBorrowedText);
    emptyLabel->setHidden(!empty);
    emptyButton->setHidden(!empty || status_lending);
}

void ClosetViewController::browseItemsButton(platform::UIView*) { showBrowseTab()(); }

void ClosetViewController::indexChanged(platform::UIView*) {
    // An index other than 0 or 1 keeps the present list and tab and only reloads them.
    const int index = tabPicker->selectedSegmentIndex();
    if (index == 0) {
        model::closetItems() = model::currentUser().closet;
        status_lending = true;
    } else if (index == 1) {
        model::closetItems() = model::currentUser().borrowed;
        status_lending = false;
    }
    reloadItems();
}

int ClosetViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView*, int) {
    return static_cast<int>(model::closetItems().size());
}

platform::UICollectionViewCellPtr ClosetViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView* collectionView, const platform::NSIndexPath& indexPath) {
    const auto& items = model::closetItems();
    const auto row = static_cast<std::size_t>(indexPath.row());
    // The shared list can be replaced by other screens, so the row is checked against its present
    // size. A row outside it, or a cell of another type, is returned without being filled.
    const bool rowExists = indexPath.row() >= 0 && row < items.size();
    if (status_lending) {
        auto dequeued = collectionView->dequeueReusableCellWithReuseIdentifier("lendingCell", indexPath);
        if (auto cell = std::dynamic_pointer_cast<ItemCell>(dequeued); cell && rowExists) {
            fillLendingCell(*cell, items[row], model::today());
        }
        return dequeued;
    }
    auto dequeued = collectionView->dequeueReusableCellWithReuseIdentifier("borrowingCell", indexPath);
    if (auto cell = std::dynamic_pointer_cast<BorrowedCell>(dequeued); cell && rowExists) {
        fillBorrowingCell(*cell, items[row], model::today());
    }
    return dequeued;
}

void ClosetViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView*,
                                                                  const platform::NSIndexPath& indexPath) {
    const auto& items = model::closetItems();
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A row outside the list leaves the previous selection in place.
    if (indexPath.row() < 0 || row >= items.size()) return;
    // Keeps the ID and not the row, so the choice still points to the same item after the list is
    // replaced or reordered.
    model::selectedItemID() = items[row].item_id;
}

void ClosetViewController::uploadItemButton(platform::UIView*) { showActionSheet(); }

void ClosetViewController::historyClicked(platform::UIView*) { performSegueWithIdentifier("toHistory", this); }

void ClosetViewController::showActionSheet() {
    // Created before the choice is made; the library action's copy of the shared pointer keeps it
    // alive until then.
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setDelegate(this);

    auto sheet = platform::UIAlertController::alertControllerWithTitle(
        "Import Image", "Take a picture or select one from your library.",
        platform::UIAlertControllerStyleActionSheet);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        "Camera", platform::UIAlertActionStyleDefault, [weakSelf](platform::UIAlertAction*) {
            fromCamera() = true;
            // With no function waiting, the camera takes its other route, through pickedImage to
            // the add-item form. A leftover one would take the photo instead.
            cameraPhotoTaker() = nullptr;
            if (auto self = weakSelf.lock()) self->performSegueWithIdentifier("toCameraPage", self.get());
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle(
        "Photo Library", platform::UIAlertActionStyleDefault, [weakSelf, picker](platform::UIAlertAction*) {
            fromCamera() = false;
            picker->setSourceType(platform::UIImagePickerControllerSourceTypePhotoLibrary);
            if (auto self = weakSelf.lock()) self->presentViewController(picker, true);
        }));
    sheet->addAction(platform::UIAlertAction::actionWithTitle("Cancel", platform::UIAlertActionStyleCancel));
    presentViewController(sheet, true);
}

void ClosetViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::UIImagePickerController*, const platform::UIImagePickerInfo& info) {
    // Gives null for a missing key, a null image or one without pixels, so an unusable edited
    // image falls back to the original.
    auto usableImage = [&info](const std::string& key) -> platform::UIImagePtr {
        auto found = info.find(key);
        if (found == info.end() || !found->second || !found->second->hasPixels()) return nullptr;
        return found->second;
    };
    platform::UIImagePtr image = usableImage(platform::UIImagePickerControllerEditedImage);
    if (!image) image = usableImage(platform::UIImagePickerControllerOriginalImage);
    if (!image) return;

    model::pickedImage() = image;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    // The segue waits until the picker has been dismissed, as this screen is still presenting it
    // before that. pickedImage is set earlier, so it is ready when the form opens.
    dismissViewControllerAnimated(true, [weakSelf] {
        if (auto self = weakSelf.lock()) self->performSegueWithIdentifier("toAddItemPage", self.get());
    });
}

void ClosetViewController::imagePickerControllerDidCancel(platform::UIImagePickerController*) {
    dismissViewControllerAnimated(true);
}

}  // namespace closet
