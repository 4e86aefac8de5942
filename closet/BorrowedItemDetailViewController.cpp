#include "closet/BorrowedItemDetailViewController.h"

#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "model/AppState.h"

namespace closet {

void BorrowedItemDetailViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const BorrowedItemContent content =
        borrowedItemContent(model::closetItems(), model::selectedItemID(), model::users());
    showText(*priceDetail, content.priceDetail);
    showText(*sizeDetail, content.sizeDetail);
    showItemPicture(*itemImage, content.itemImage);
    showText(*itemDescrip, content.itemDescrip);
    showText(*distanceText, content.distanceText);
    showText(*userName, content.userName);
    showProfilePicture(*profPic, content.profPic);
}

}  // namespace closet
