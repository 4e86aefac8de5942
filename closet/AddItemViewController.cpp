/*
 * Runs the form that adds a closet item or changes one. While loading, it clears the stored
 * choices, prepares the two menus and takes itemToEdit, which settles whether this form edits or
 * adds. Later photo changes go to photos_ first, and showPhotos then carries them to the pager and
 * the buttons. buttonTapped gathers the fields, the button titles and the photos, saves them, and
 * either leaves the screen or shows a warning. The menus are shared by all forms in the process,
 * so each form that loads sets their anchors, texts and handlers anew.
 */
#include "closet/AddItemViewController.h"

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "closet/AddItemState.h"
#include "closet/ItemEditing.h"
#include "closet/ItemFormText.h"
#include "closet/NewItem.h"
#include "closet/PhotoSourceSheet.h"
#include "model/AppState.h"
#include "model/ImageRetriever.h"
#include "model/SpokenNames.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/ChoiceButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/PopBack.h"

namespace closet {
namespace {

using platform::CGFloat;

constexpr CGFloat kMenuRowHeight = 40;
constexpr const char* kEditTitle = "Edit item";
constexpr const char* kNewPhotoLabel = "Photo of the new item";
// How faint a photo button that cannot be pressed now is drawn.
constexpr double kUnusableAlpha = 0.4;

}  // namespace

platform::DropDown& itemCategoryMenu() {
    static platform::DropDown menu;
    return menu;
}

platform::DropDown& itemSizeMenu() {
    static platform::DropDown menu;
    return menu;
}

void AddItemViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    missingDetailsLabel->setHidden(true);

    const auto arrow = platform::UIImage::imageNamed("downarrow3");
    platform::placeArrowAfterTitle(*categoryButton, arrow);
    platform::placeArrowAfterTitle(*sizeButton, arrow);

    // Must run before showEditedItem, which puts the edited item's category and size into the same
    // two strings; the other way round they would be wiped.
    clearFormChoices();
    styleMenus();
    setUpMenus();

    // The pager gets its views here, before the showPhotos call below hands it images to draw in
    // them.
    pager_.capture(*itemImageView, *previousPhotoButton, *nextPhotoButton, *photoDots);
    // Reading and emptying happen in one step. If the id stayed behind, the next form opened for a
    // new item would edit this one instead.
    editedItem_ = std::exchange(itemToEdit(), std::nullopt);
    if (editedItem_) {
        showEditedItem();
    } else {
        photos_.reset({pickedFormPhoto()});
        itemImageView->setAccessibilityLabel(kNewPhotoLabel);
    }
    showPhotos();

    auto& item = navigationItem();
    item.setHidesBackButton(true);
    item.setLeftBarButtonItem(platform::UIBarButtonItem::initWithTitle(
        "Back", platform::UIBarButtonItemStyleDone, this, &AddItemViewController::backWithSender));
    item.setHidesBackButton(false);
}

// The form starts from the item as the closet holds it; a choice left empty keeps the button's
// own title, so the check for a missing detail still sees it.
void AddItemViewController::showEditedItem() {
    setTitle(kEditTitle);
    for (const auto& item : model::currentUser().closet) {
        if (item.item_id != *editedItem_) continue;
        // The item's main image comes first and its further photos follow in their stored order,
        // so image A with photos B and C gives A, B, C. Each picture keeps its reference beside
        // it, which is handed on with the picture when the form saves.
        std::vector<FormPhoto> photos{{model::imageForReference(item.image), item.image}};
        for (const std::string& reference : item.photos.value_or(std::vector<std::string>{})) {
            photos.push_back({model::imageForReference(reference), reference});
        }
        photos_.reset(std::move(photos));
        itemImageView->setAccessibilityLabel(model::itemPhotoLabel(item.name));
        Description->setText(item.name);
        Price->setText(priceFieldText(item.price));
        itemDescription->setText(item.description.value_or(""));
        chosenCategory() = item.category;
        chosenSize() = item.size;
        if (!item.category.empty()) categoryButton->setTitle(item.category, platform::UIControlStateNormal);
        if (!item.size.empty()) sizeButton->setTitle(item.size, platform::UIControlStateNormal);
    }
}

void AddItemViewController::styleMenus() {
    // The four style setters are called on the class, not on one of the menus, so they are not
    // tied to this form's two lists.
    platform::DropDown::setTextColor(platform::UIColor::blackColor());
    platform::DropDown::setTextFont(platform::UIFont::fontWithName("Alike-Regular", 17));
    platform::DropDown::setBackgroundColor(platform::UIColor::whiteColor());
    platform::DropDown::setCellHeight(kMenuRowHeight);
    // The menus outlive the form, so they have to be anchored to the buttons of the form that is
    // loading now; otherwise they would still refer to those of an earlier one.
    platform::anchorBelow(itemCategoryMenu(), categoryButton);
    platform::anchorBelow(itemSizeMenu(), sizeButton);
}

// The handlers hold the form weakly: a choice is stored (and printed) even when the form is
// gone; only the button title needs the form.
void AddItemViewController::setUpMenus() {
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    itemCategoryMenu().setDataSource(platform::choiceTexts(kCategoryChoices));
    itemCategoryMenu().setSelectionAction([weakSelf](int index, std::string) {
        // The menu's index is signed but chooseCategory takes an unsigned one, so a negative index
        // is dropped before the cast. The upper end is checked further down, in choose.
        if (index < 0) return;
        auto chosen = chooseCategory(static_cast<std::size_t>(index));
        // Casting the empty pointer of a form that is gone gives null again, which the test on the
        // next line catches.
        auto self = std::static_pointer_cast<AddItemViewController>(weakSelf.lock());
        if (chosen && self) self->categoryButton->setTitle(*chosen, platform::UIControlStateNormal);
    });
    itemSizeMenu().setDataSource(platform::choiceTexts(kSizeChoices));
    itemSizeMenu().setSelectionAction([weakSelf](int index, std::string) {
        if (index < 0) return;
        auto chosen = chooseSize(static_cast<std::size_t>(index));
        auto self = std::static_pointer_cast<AddItemViewController>(weakSelf.lock());
        if (chosen && self) self->sizeButton->setTitle(*chosen, platform::UIControlStateNormal);
    });
}

void AddItemViewController::categoryClicked(platform::UIView*) { itemCategoryMenu().show(); }

void AddItemViewController::sizeClicked(platform::UIView*) { itemSizeMenu().show(); }

void AddItemViewController::tapToHideKeyboard(platform::UIView*) {
    // The form keeps no record of which field has the keyboard, so all three are told to give it
    // up.
    Description->resignFirstResponder();
    Price->resignFirstResponder();
    itemDescription->resignFirstResponder();
}

void AddItemViewController::buttonTapped(platform::UIView*) {
    const std::string name = Description->text();
    const std::string price = Price->text();
    // Category and size are read from the button titles, not from chosenCategory and chosenSize,
    // so code that changes a choice must set the title too. A button nobody has chosen from passes
    // on its original title.
    const std::string category = categoryButton->titleLabel()->text();
    const std::string size = sizeButton->titleLabel()->text();
    const std::string description = itemDescription->text();
    const SaveNewItemOutcome outcome =
        editedItem_ ? saveEditedItem(*editedItem_, name, price, category, size, description, photos_.all())
                    : saveNewItem(name, price, category, size, description, photos_.all());
    if (outcome.status == NewItemStatus::Saved) {
        missingDetailsLabel->setHidden(true);
        // The detail screen below reads the changed item from the list it looks items up in.
        if (editedItem_) model::closetItems() = model::currentUser().closet;
        // The save's outcome says how many screens to go back, unlike the Back button, which works
        // the number out from editedItem_ and backLevels.
        goBack(outcome.levelsToPop);
        return;
    }
    // The form stays open with what the person typed and says why.
    missingDetailsLabel->setText(formWarning(outcome.status, name, price, category, size));
    missingDetailsLabel->setHidden(false);
}

// A changed item's form was opened from its detail screen, one screen back.
void AddItemViewController::backWithSender(platform::UIView*) { goBack(editedItem_ ? 1 : backLevels()); }

// Call this after every change to photos_, since neither the pager nor the buttons follow the list
// by themselves. With three photos and the first one shown (index 0), remove is enabled and the
// move button is faint; stepping to index 1 enables both.
void AddItemViewController::showPhotos() {
    std::vector<platform::UIImagePtr> images;
    for (const FormPhoto& photo : photos_.all()) images.push_back(photo.image);
    pager_.show(std::move(images), photos_.shown());
    const bool several = photos_.all().size() > 1;
    // The photo at index 0 is already first, so it has no earlier place to move to.
    earlierPhotoButton->setEnabled(photos_.shown() > 0);
    earlierPhotoButton->setAlpha(photos_.shown() > 0 ? 1.0 : kUnusableAlpha);
    // Removing needs at least two photos, so this button cannot be used to take away the last one.
    removePhotoButton->setEnabled(several);
    removePhotoButton->setAlpha(several ? 1.0 : kUnusableAlpha);
}

// A refusal shows in the form's warning line; a change that was made clears it.
void AddItemViewController::say(std::optional<std::string_view> refusal) {
    missingDetailsLabel->setText(std::string(refusal.value_or("")));
    missingDetailsLabel->setHidden(!refusal);
}

void AddItemViewController::previousPhotoClicked(platform::UIView*) {
    photos_.step(-1);
    showPhotos();
}

void AddItemViewController::nextPhotoClicked(platform::UIView*) {
    photos_.step(1);
    showPhotos();
}

// The same choice as the item's first photo: the mock camera or the photo library.
void AddItemViewController::addPhotoClicked(platform::UIView*) {
    // The limit is checked before the sheet opens, so nobody picks a photo only to have it turned
    // down. The list's own add can still refuse one later, and both answers reach the warning line
    // through say.
    if (photos_.all().size() >= kMostPhotos) return say(kTooManyPhotosMessage);
    presentPhotoSourceSheet(*this, "Add photo", &AddItemViewController::openCamera);
}

// The camera hands its photo back to this form, which shows it as the newest photo; the photo
// keeps the camera's own image name, as the camera's first photo does.
void AddItemViewController::openCamera() {
    auto board = storyboard();
    auto* navigation = navigationController();
    if (!board || !navigation) return;
    auto camera = board->instantiateViewControllerWithIdentifier("CameraViewController");
    if (!camera) return;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    // Set only after the camera scene has been created: an early return above leaves no taker
    // behind that would catch a photo meant for another flow.
    cameraPhotoTaker() = [weakSelf](platform::UIImagePtr photo) {
        auto self = std::static_pointer_cast<AddItemViewController>(weakSelf.lock());
        if (!self || !photo) return;
        self->say(self->photos_.add({photo, std::string(kCameraImageName)}));
        self->showPhotos();
    };
    navigation->pushViewController(camera, true);
}

// moveShownEarlier reports no refusal, so say is not called and a warning already on screen stays
// there.
void AddItemViewController::earlierPhotoClicked(platform::UIView*) {
    photos_.moveShownEarlier();
    showPhotos();
}

void AddItemViewController::removePhotoClicked(platform::UIView*) {
    // removeShown returns a refusal or nothing, and passing on nothing is what clears an older
    // warning.
    say(photos_.removeShown());
    showPhotos();
}

void AddItemViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::UIImagePickerController*, const platform::UIImagePickerInfo& info) {
    platform::UIImagePtr image;
    // The edited picture is looked up first and wins; the original is used only when the edited
    // one is absent, null or without pixels.
    for (const std::string& key : {platform::UIImagePickerControllerEditedImage, platform::UIImagePickerControllerOriginalImage}) {
        auto found = info.find(key);
        if (!image && found != info.end() && found->second && found->second->hasPixels()) image = found->second;
    }
    // With no usable picture the method ends here, so the picker is not dismissed and the photo
    // list stays as it was.
    if (!image) return;
    dismissViewControllerAnimated(true);
    // A library photo has no image name to pass on, unlike a camera photo, which gets
    // kCameraImageName, or a photo of an edited item, which keeps its reference.
    say(photos_.add({image, std::nullopt}));
    showPhotos();
}

void AddItemViewController::imagePickerControllerDidCancel(platform::UIImagePickerController*) {
    dismissViewControllerAnimated(true);
}

void AddItemViewController::goBack(int levels) { platform::popBack(navigationController(), levels, true); }

}  // namespace closet
