/*
 * Fits a button and its drop-down together from sizes read at the moment of the call: the title's
 * width places the arrow, the anchor's height places the list.
 */
#include "platform/ui/ChoiceButton.h"

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {

void placeArrowAfterTitle(UIButton& button, const UIImagePtr& arrow, CGFloat nudge) {
    button.setImage(arrow, UIControlStateNormal);
    button.imageView()->setContentMode(UIViewContentModeScaleAspectFit);
    const bool rightToLeft = UIApplication::sharedApplication().userInterfaceLayoutDirection() ==
                             UIUserInterfaceLayoutDirectionRightToLeft;
    // An image normally leads its title, so forcing the direction opposite to the app's puts it
    // last.
    button.setSemanticContentAttribute(rightToLeft ? UISemanticContentAttributeForceLeftToRight
                                                   : UISemanticContentAttributeForceRightToLeft);
    // The frame and title must be set beforehand: a 200 wide button with an 80 wide title gets an
    // inset of 120 plus the nudge.
    const CGFloat left = button.frame().width() - button.titleLabel()->intrinsicContentSize().width + nudge;
    button.setImageEdgeInsets({0, left, 0, 0});
}

void anchorBelow(DropDown& menu, UIView* anchor) {
    menu.setAnchorView(anchor);
    menu.setDirection(DropDown::Direction::bottom);
    menu.setDismissMode(DropDown::DismissMode::automatic);
    menu.setBottomOffset({0, anchor ? anchor->bounds().height() : 0});
}

std::vector<std::string> choiceTexts(std::span<const std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

}  // namespace platform
