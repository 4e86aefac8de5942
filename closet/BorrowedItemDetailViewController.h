#pragma once

#include <cstdint>
#include <string_view>

#include "closet/DetailContent.h"
#include "model/ShowsRecords.h"

#include "platform/ui/DetailStack.h"
#include "platform/ui/PhotoPager.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// An item of the user's own closet: who has it, or that it is at home. While it is out, the
// owner can mark it returned; the owner can change it, and delete it while it is at home.
class BorrowedItemDetailViewController : public platform::UIViewController, public model::ShowsRecords {
public:
    platform::UILabel* sizeDetail = nullptr;
    platform::UILabel* priceDetail = nullptr;
    platform::UILabel* userName = nullptr;
    platform::UIImageView* profPic = nullptr;
    platform::UILabel* distanceText = nullptr;
    platform::UIImageView* itemImage = nullptr;
    platform::UILabel* itemDescrip = nullptr;
    platform::UILabel* itemDetails = nullptr;
    platform::UIScrollView* detailScroll = nullptr;
    platform::UIButton* returnButton = nullptr;
    platform::UIButton* editButton = nullptr;
    platform::UIButton* deleteButton = nullptr;
    platform::UILabel* deleteNote = nullptr;
    platform::UIButton* previousPhotoButton = nullptr;
    platform::UIButton* nextPhotoButton = nullptr;
    platform::UILabel* photoDots = nullptr;

    static void bind(platform::ClassBinder<BorrowedItemDetailViewController>& b) {
        b.outlet("sizeDetail", &BorrowedItemDetailViewController::sizeDetail);
        b.outlet("priceDetail", &BorrowedItemDetailViewController::priceDetail);
        b.outlet("userName", &BorrowedItemDetailViewController::userName);
        b.outlet("profPic", &BorrowedItemDetailViewController::profPic);
        b.outlet("distanceText", &BorrowedItemDetailViewController::distanceText);
        b.outlet("itemImage", &BorrowedItemDetailViewController::itemImage);
        b.outlet("itemDescrip", &BorrowedItemDetailViewController::itemDescrip);
        b.outlet("itemDetails", &BorrowedItemDetailViewController::itemDetails);
        b.outlet("detailScroll", &BorrowedItemDetailViewController::detailScroll);
        b.outlet("returnButton", &BorrowedItemDetailViewController::returnButton);
        b.outlet("editButton", &BorrowedItemDetailViewController::editButton);
        b.outlet("deleteButton", &BorrowedItemDetailViewController::deleteButton);
        b.outlet("deleteNote", &BorrowedItemDetailViewController::deleteNote);
        b.outlet("previousPhotoButton", &BorrowedItemDetailViewController::previousPhotoButton);
        b.outlet("nextPhotoButton", &BorrowedItemDetailViewController::nextPhotoButton);
        b.outlet("photoDots", &BorrowedItemDetailViewController::photoDots);
        b.action("previousPhotoClicked", &BorrowedItemDetailViewController::previousPhotoClicked);
        b.action("nextPhotoClicked", &BorrowedItemDetailViewController::nextPhotoClicked);
        b.action("markReturnedButton", &BorrowedItemDetailViewController::markReturnedButton);
        b.action("editItemButton", &BorrowedItemDetailViewController::editItemButton);
        b.action("deleteItemButton", &BorrowedItemDetailViewController::deleteItemButton);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void markReturnedButton(platform::UIView* sender);
    void editItemButton(platform::UIView* sender);
    void deleteItemButton(platform::UIView* sender);
    void previousPhotoClicked(platform::UIView*) { photos_.step(-1); }
    void nextPhotoClicked(platform::UIView*) { photos_.step(1); }

    // The item as the user's closet last gave it; an item gone from it takes the screen back to
    // where it was opened from.
    bool showsOlderRecords() override;
    void showCurrentRecords() override;

private:
    void showSelectedItem();
    void deleteConfirmed();
    void showProblem(std::string_view title);

    // False until the screen has been on screen once: coming back from the form shows the
    // item again, as the form may have changed it.
    bool shownBefore_ = false;
    BorrowedItemContent shown_;
    platform::DetailStack stack_;
    platform::PhotoPager photos_;
};

}  // namespace closet
