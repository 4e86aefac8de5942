#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "closet/FormPhotos.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/PhotoPager.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UITextView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// The add-item form: the photo, a description, a daily price, a category and a size; Save adds
// the item to the user's closet and writes the document. Opened for an item of the closet
// (itemToEdit), it shows that item and Save changes it instead.
// Its photos (up to six) are added from the photo library, moved to the front and removed here.
class AddItemViewController : public platform::UIViewController, public platform::UIImagePickerControllerDelegate {
public:
    platform::UIImageView* itemImageView = nullptr;
    platform::UILabel* missingDetailsLabel = nullptr;
    platform::UITextField* Description = nullptr;
    platform::UITextField* Price = nullptr;
    platform::UIButton* categoryButton = nullptr;
    platform::UIButton* sizeButton = nullptr;
    platform::UITextView* itemDescription = nullptr;
    platform::UIButton* previousPhotoButton = nullptr;
    platform::UIButton* nextPhotoButton = nullptr;
    platform::UILabel* photoDots = nullptr;
    platform::UIButton* addPhotoButton = nullptr;
    platform::UIButton* earlierPhotoButton = nullptr;
    platform::UIButton* removePhotoButton = nullptr;

    static void bind(platform::ClassBinder<AddItemViewController>& b) {
        b.outlet("itemImageView", &AddItemViewController::itemImageView);
        b.outlet("missingDetailsLabel", &AddItemViewController::missingDetailsLabel);
        b.outlet("Description", &AddItemViewController::Description);
        b.outlet("Price", &AddItemViewController::Price);
        b.outlet("categoryButton", &AddItemViewController::categoryButton);
        b.outlet("sizeButton", &AddItemViewController::sizeButton);
        b.outlet("itemDescription", &AddItemViewController::itemDescription);
        b.outlet("previousPhotoButton", &AddItemViewController::previousPhotoButton);
        b.outlet("nextPhotoButton", &AddItemViewController::nextPhotoButton);
        b.outlet("photoDots", &AddItemViewController::photoDots);
        b.outlet("addPhotoButton", &AddItemViewController::addPhotoButton);
        b.outlet("earlierPhotoButton", &AddItemViewController::earlierPhotoButton);
        b.outlet("removePhotoButton", &AddItemViewController::removePhotoButton);
        b.action("previousPhotoClicked", &AddItemViewController::previousPhotoClicked);
        b.action("nextPhotoClicked", &AddItemViewController::nextPhotoClicked);
        b.action("addPhotoClicked", &AddItemViewController::addPhotoClicked);
        b.action("earlierPhotoClicked", &AddItemViewController::earlierPhotoClicked);
        b.action("removePhotoClicked", &AddItemViewController::removePhotoClicked);
        b.action("tapToHideKeyboard", &AddItemViewController::tapToHideKeyboard);
        b.action("categoryClicked", &AddItemViewController::categoryClicked);
        b.action("sizeClicked", &AddItemViewController::sizeClicked);
        b.action("buttonTapped", &AddItemViewController::buttonTapped);
        b.action("backWithSender", &AddItemViewController::backWithSender);
    }

    void viewDidLoad() override;

    void tapToHideKeyboard(platform::UIView* sender);
    void categoryClicked(platform::UIView* sender);
    void sizeClicked(platform::UIView* sender);
    void buttonTapped(platform::UIView* sender);
    void backWithSender(platform::UIView* sender);
    void previousPhotoClicked(platform::UIView* sender);
    void nextPhotoClicked(platform::UIView* sender);
    void addPhotoClicked(platform::UIView* sender);
    void earlierPhotoClicked(platform::UIView* sender);
    void removePhotoClicked(platform::UIView* sender);

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController* picker,
                                                            const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController* picker) override;

private:
    void styleMenus();
    void setUpMenus();
    void goBack(int levels);
    void openCamera();
    void showEditedItem();
    void showPhotos();
    void say(std::optional<std::string_view> refusal);

    // The closet item this form changes; nothing while it adds a new one.
    std::optional<std::int64_t> editedItem_;
    FormPhotos photos_;
    platform::PhotoPager pager_;
};

// The form's two choice lists: process-wide, created on first use.
platform::DropDown& itemCategoryMenu();
platform::DropDown& itemSizeMenu();

}  // namespace closet
