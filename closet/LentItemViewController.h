#pragma once

#include "platform/ui/DetailStack.h"
#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// An item the user borrowed from someone else, with its owner.
class LentItemViewController : public platform::UIViewController {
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
    }

    void viewDidLoad() override;

private:
    platform::DetailStack stack_;
};

}  // namespace closet
