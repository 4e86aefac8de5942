#include "closet/LentItemViewController.h"

#include "closet/DetailContent.h"
#include "closet/DetailOutlets.h"
#include "model/AppState.h"

namespace closet {

void LentItemViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    const LentItemContent content =
        lentItemContent(model::closetItems(), model::selectedItemID(), model::users(), model::today());
    daysLeft->setText(content.daysLeft);
    showText(*priceDisplay, content.priceDisplay);
    showText(*distDisplay, content.distDisplay);
    showText(*sizeDetail, content.sizeDetail);
    showItemPicture(*imgDisplay, content.imgDisplay);
    photos_.capture(*imgDisplay, *previousPhotoButton, *nextPhotoButton, *photoDots);
    showPhotos(photos_, content.photos);
    showText(*itemDescrip, content.itemDescrip);
    showDetails(*itemDetails, content.itemDetails);
    showText(*userName, content.userName);
    showProfilePicture(*profPic, content.profPic);
    showText(*dueDateDisplay, content.dueDate);
    showText(*loanCostDisplay, content.loanCost);
    nameForScreenReaders(*imgDisplay, content.itemDescrip, *profPic, content.personName);
    stack_.capture(*detailScroll, *itemDescrip, *itemDetails);
    stack_.layOut();
}

}  // namespace closet
