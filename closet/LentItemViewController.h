#pragma once

#include <cstdint>
#include <string>

#include "closet/DetailContent.h"
#include "model/ShowsRecords.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/DetailStack.h"
#include "platform/ui/PhotoPager.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// An item the user borrowed from someone else, with its owner. While it is out, the borrower
// can say it is back ("I've returned it"); the owner then confirms it in their news.
class LentItemViewController : public platform::UIViewController, public model::ShowsRecords {
public:
    platform::UILabel* sizeDetail = nullptr;
    platform::UILabel* daysLeft = nullptr;
    platform::UILabel* userName = nullptr;
    platform::UIImageView* profPic = nullptr;
    platform::UILabel* distDisplay = nullptr;
    platform::UILabel* priceDisplay = nullptr;
    platform::UIImageView* imgDisplay = nullptr;
    platform::UILabel* itemDescrip = nullptr;
    platform::UILabel* dueDateDisplay = nullptr;
    platform::UILabel* loanCostDisplay = nullptr;
    platform::UILabel* itemDetails = nullptr;
    platform::UIScrollView* detailScroll = nullptr;
    platform::UIButton* previousPhotoButton = nullptr;
    platform::UIButton* nextPhotoButton = nullptr;
    platform::UILabel* photoDots = nullptr;
    platform::UIButton* returnedButton = nullptr;
    platform::UILabel* claimNote = nullptr;

    static void bind(platform::ClassBinder<LentItemViewController>& b) {
        b.outlet("sizeDetail", &LentItemViewController::sizeDetail);
        b.outlet("daysLeft", &LentItemViewController::daysLeft);
        b.outlet("userName", &LentItemViewController::userName);
        b.outlet("profPic", &LentItemViewController::profPic);
        b.outlet("distDisplay", &LentItemViewController::distDisplay);
        b.outlet("priceDisplay", &LentItemViewController::priceDisplay);
        b.outlet("imgDisplay", &LentItemViewController::imgDisplay);
        b.outlet("itemDescrip", &LentItemViewController::itemDescrip);
        b.outlet("dueDateDisplay", &LentItemViewController::dueDateDisplay);
        b.outlet("loanCostDisplay", &LentItemViewController::loanCostDisplay);
        b.outlet("itemDetails", &LentItemViewController::itemDetails);
        b.outlet("detailScroll", &LentItemViewController::detailScroll);
        b.outlet("previousPhotoButton", &LentItemViewController::previousPhotoButton);
        b.outlet("nextPhotoButton", &LentItemViewController::nextPhotoButton);
        b.outlet("photoDots", &LentItemViewController::photoDots);
        b.action("previousPhotoClicked", &LentItemViewController::previousPhotoClicked);
        b.action("nextPhotoClicked", &LentItemViewController::nextPhotoClicked);
        b.outlet("returnedButton", &LentItemViewController::returnedButton);
        b.outlet("claimNote", &LentItemViewController::claimNote);
        b.action("returnedItButton", &LentItemViewController::returnedItButton);
    }

    void viewDidLoad() override;
    void returnedItButton(platform::UIView* sender);

    // The item as the user's borrowed list last gave it; an item no longer lent to them takes
    // the screen back to where it was opened from.
    bool showsOlderRecords() override;
    void showCurrentRecords() override;
    void previousPhotoClicked(platform::UIView*) { photos_.step(-1); }
    void nextPhotoClicked(platform::UIView*) { photos_.step(1); }

private:
    void showSelectedItem();
    // Neighbours mode: the host ends the loan at once when the owner can never confirm it.
    void tellHostOfClaim();
    void tellLoanEnded(const std::string& ownerName);
    void showAlert(const std::string& title, const std::string& message);
    LentItemContent contentFrom(const std::vector<model::Item>& items) const;

    std::int64_t itemId_ = 0;
    LentItemContent shown_;
    platform::DetailStack stack_;
    platform::PhotoPager photos_;
};

}  // namespace closet
