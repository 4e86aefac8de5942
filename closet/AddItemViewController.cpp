#include "closet/AddItemViewController.h"

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "closet/AddItemState.h"
#include "closet/NewItem.h"
#include "model/AppState.h"
#include "platform/ui/ChoiceButton.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UINavigationItem.h"
#include "platform/ui/PopBack.h"

namespace closet {
namespace {

using platform::CGFloat;

constexpr CGFloat kMenuRowHeight = 40;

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
    missingDetailsText_ = missingDetailsLabel->text();

    const auto arrow = platform::UIImage::imageNamed("downarrow3");
    platform::placeArrowAfterTitle(*categoryButton, arrow);
    platform::placeArrowAfterTitle(*sizeButton, arrow);

    clearFormChoices();
    styleMenus();
    setUpMenus();

    itemImageView->setImage(model::pickedImage());

    auto& item = navigationItem();
    item.setHidesBackButton(true);
    item.setLeftBarButtonItem(platform::UIBarButtonItem::initWithTitle(
        "Back", platform::UIBarButtonItemStyleDone, this, &AddItemViewController::backWithSender));
    item.setHidesBackButton(false);
}

void AddItemViewController::styleMenus() {
    platform::DropDown::setTextColor(platform::UIColor::blackColor());
    platform::DropDown::setTextFont(platform::UIFont::fontWithName("Alike-Regular", 17));
    platform::DropDown::setBackgroundColor(platform::UIColor::whiteColor());
    platform::DropDown::setCellHeight(kMenuRowHeight);
    platform::anchorBelow(itemCategoryMenu(), categoryButton);
    platform::anchorBelow(itemSizeMenu(), sizeButton);
}

// The handlers hold the form weakly: a choice is stored (and printed) even when the form is
// gone; only the button title needs the form.
void AddItemViewController::setUpMenus() {
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    itemCategoryMenu().setDataSource(platform::choiceTexts(kCategoryChoices));
    itemCategoryMenu().setSelectionAction([weakSelf](int index, std::string) {
        if (index < 0) return;
        auto chosen = chooseCategory(static_cast<std::size_t>(index));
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
    Description->resignFirstResponder();
    Price->resignFirstResponder();
}

void AddItemViewController::buttonTapped(platform::UIView*) {
    const SaveNewItemOutcome outcome =
        saveNewItem(Description->text(), Price->text(), categoryButton->titleLabel()->text(),
                    sizeButton->titleLabel()->text());
    if (outcome.status == NewItemStatus::Saved) {
        missingDetailsLabel->setHidden(true);
        goBack(outcome.levelsToPop);
        return;
    }
    // The form stays open with what the person typed and says why.
    missingDetailsLabel->setText(std::string(messageFor(outcome.status).value_or(missingDetailsText_)));
    missingDetailsLabel->setHidden(false);
}

void AddItemViewController::backWithSender(platform::UIView*) { goBack(backLevels()); }

void AddItemViewController::goBack(int levels) { platform::popBack(navigationController(), levels, true); }

}  // namespace closet
