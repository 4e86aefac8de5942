#pragma once

#include "model/Records.h"
#include "model/ShowsRecords.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICollectionView.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// What an empty tab says, and the way on from the borrowing tab.
inline constexpr const char* kNothingToLendText = "Nothing to lend yet. Tap the camera to add your first item.";
inline constexpr const char* kNothingBorrowedText = "You haven't borrowed anything yet.";

// The closet tab: the user's picture and name, an upload button that starts the add-item flow,
// and a grid of either the user's own items (lending tab) or the items they borrowed.
class ClosetViewController : public platform::UIViewController,
                             public platform::UICollectionViewDataSource,
                             public platform::UICollectionViewDelegate,
                             public platform::UIImagePickerControllerDelegate,
                             public platform::UINavigationControllerDelegate,
                             public model::ShowsRecords {
public:
    bool status_lending = true;
    platform::UISegmentedControl* tabPicker = nullptr;
    platform::UIImageView* profilePicture = nullptr;
    platform::UIButton* uploadButton = nullptr;
    platform::UICollectionView* viewOfItems = nullptr;
    platform::UILabel* profileName = nullptr;
    platform::UILabel* emptyLabel = nullptr;
    platform::UIButton* emptyButton = nullptr;

    static void bind(platform::ClassBinder<ClosetViewController>& b) {
        b.outlet("tabPicker", &ClosetViewController::tabPicker);
        b.outlet("profilePicture", &ClosetViewController::profilePicture);
        b.outlet("uploadButton", &ClosetViewController::uploadButton);
        b.outlet("viewOfItems", &ClosetViewController::viewOfItems);
        b.outlet("profileName", &ClosetViewController::profileName);
        b.outlet("emptyLabel", &ClosetViewController::emptyLabel);
        b.outlet("emptyButton", &ClosetViewController::emptyButton);
        b.action("browseItemsButton", &ClosetViewController::browseItemsButton);
        b.action("indexChanged", &ClosetViewController::indexChanged);
        b.action("uploadItemButton", &ClosetViewController::uploadItemButton);
        b.action("showActionSheet", &ClosetViewController::showActionSheet);
        b.action("historyClicked", &ClosetViewController::historyClicked);
    }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void indexChanged(platform::UIView* sender);
    void uploadItemButton(platform::UIView* sender);
    // Opens the loans that have ended, with their totals.
    void historyClicked(platform::UIView* sender);
    void showActionSheet();
    void browseItemsButton(platform::UIView* sender);

    // The section is ignored: the count is that of the whole list.
    int collectionViewNumberOfItemsInSection(platform::UICollectionView* collectionView,
                                             int section) override;
    platform::UICollectionViewCellPtr collectionViewCellForItemAtIndexPath(
        platform::UICollectionView* collectionView, const platform::NSIndexPath& indexPath) override;
    // Records the selection without opening a screen itself.
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView* collectionView,
                                                const platform::NSIndexPath& indexPath) override;

    // Prefers the edited image to the original and opens the add-item form after the picker has
    // closed.
    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::UIImagePickerController* picker, const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController* picker) override;

    // The user's name, picture and both lists as last read.
    bool showsOlderRecords() override;
    void showCurrentRecords() override;

private:
    // Reads the document and shows the user and the current tab from it.
    void showFromDocument();
    void showItemsOfCurrentTab();
    void showProfile();
    void reloadItems();

    model::a_User shown_;
};

}  // namespace closet
