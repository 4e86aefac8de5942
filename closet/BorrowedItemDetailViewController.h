#pragma once

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

namespace closet {

// An item of the user's own closet: who has it, or that it is at home. While it is out, the
// owner can mark it returned.
class BorrowedItemDetailViewController : public platform::UIViewController {
public:
    platform::UILabel* sizeDetail = nullptr;
    platform::UILabel* priceDetail = nullptr;
    platform::UILabel* userName = nullptr;
    platform::UIImageView* profPic = nullptr;
    platform::UILabel* distanceText = nullptr;
    platform::UIImageView* itemImage = nullptr;
    platform::UILabel* itemDescrip = nullptr;
    platform::UIButton* returnButton = nullptr;

    static void bind(platform::ClassBinder<BorrowedItemDetailViewController>& b) {
        b.outlet("sizeDetail", &BorrowedItemDetailViewController::sizeDetail);
        b.outlet("priceDetail", &BorrowedItemDetailViewController::priceDetail);
        b.outlet("userName", &BorrowedItemDetailViewController::userName);
        b.outlet("profPic", &BorrowedItemDetailViewController::profPic);
        b.outlet("distanceText", &BorrowedItemDetailViewController::distanceText);
        b.outlet("itemImage", &BorrowedItemDetailViewController::itemImage);
        b.outlet("itemDescrip", &BorrowedItemDetailViewController::itemDescrip);
        b.outlet("returnButton", &BorrowedItemDetailViewController::returnButton);
        b.action("markReturnedButton", &BorrowedItemDetailViewController::markReturnedButton);
    }

    void viewDidLoad() override;
    void markReturnedButton(platform::UIView* sender);

private:
    void showSelectedItem();
};

}  // namespace closet
