#pragma once

#include "platform/ClassRegistry.h"
#include "platform/UIImageView.h"
#include "platform/UILabel.h"
#include "platform/UIViewController.h"

namespace closet {

// An item of the user's own closet: who has it, or that it is at home.
class BorrowedItemDetailViewController : public platform::UIViewController {
public:
    platform::UILabel* sizeDetail = nullptr;
    platform::UILabel* priceDetail = nullptr;
    platform::UILabel* userName = nullptr;
    platform::UIImageView* profPic = nullptr;
    platform::UILabel* distanceText = nullptr;
    platform::UIImageView* itemImage = nullptr;
    platform::UILabel* itemDescrip = nullptr;

    static void bind(platform::ClassBinder<BorrowedItemDetailViewController>& b) {
        b.outlet("sizeDetail", &BorrowedItemDetailViewController::sizeDetail);
        b.outlet("priceDetail", &BorrowedItemDetailViewController::priceDetail);
        b.outlet("userName", &BorrowedItemDetailViewController::userName);
        b.outlet("profPic", &BorrowedItemDetailViewController::profPic);
        b.outlet("distanceText", &BorrowedItemDetailViewController::distanceText);
        b.outlet("itemImage", &BorrowedItemDetailViewController::itemImage);
        b.outlet("itemDescrip", &BorrowedItemDetailViewController::itemDescrip);
    }

    void viewDidLoad() override;
};

}  // namespace closet
