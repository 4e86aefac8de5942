/*
 * Builds three buttons and a title once, then refills them each time showItems is called for a new
 * top screen. The buttons are reused, so showItems clears their old actions before binding new
 * ones and finishes by laying out the bar.
 */
#include "platform/ui/UINavigationBar.h"

#include <algorithm>

#include "platform/ui/UINavigationItem.h"

namespace platform {

UINavigationBar::UINavigationBar()
    : backButton_(std::make_shared<UIButton>()),
      leftButton_(std::make_shared<UIButton>()),
      rightButton_(std::make_shared<UIButton>()),
      titleLabel_(std::make_shared<UILabel>()) {
    setBackgroundColor(UIColor::colorWithRed(0.97, 0.97, 0.97, 1));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    for (auto* button : {backButton_.get(), leftButton_.get(), rightButton_.get()}) {
        button->setTitleColor(UIColor::colorWithRed(0, 0.48, 1, 1), UIControlStateNormal);
        // Hidden until showItems finds something for the button to show.
        button->setHidden(true);
    }
    addSubview(backButton_);
    addSubview(leftButton_);
    addSubview(titleLabel_);
    addSubview(rightButton_);
}

void UINavigationBar::showItems(UINavigationItem* top, UINavigationItem* back, std::function<void()> onBack) {
    titleLabel_->setText(top ? top->title() : std::string());
    auto showItem = [](UIButton& button, const UIBarButtonItemPtr& item, const char* name) {
        // Without this the previous screen's action would stay bound and run on the same tap.
        button.removeAllActions();
        button.setHidden(!item);
        if (!item) return;
        button.setTitle(item->title(), UIControlStateNormal);
        button.setEnabled(item->isEnabled());
        // The closure holds a strong reference, so the item outlives its screen's navigation item
        // for as long as the action is bound.
        button.addAction([item](UIView*) { item->trigger(); }, UIControlEventTouchUpInside, name);
    };
    UIBarButtonItemPtr left = top ? top->leftBarButtonItem() : nullptr;
    showItem(*leftButton_, left, "leftBarButtonItem");
    showItem(*rightButton_, top ? top->rightBarButtonItem() : nullptr, "rightBarButtonItem");

    backButton_->removeAllActions();
    // A left item replaces the back button, as both have the same frame.
    const bool showBack = top && back && !left && !top->hidesBackButton();
    backButton_->setHidden(!showBack);
    if (showBack) {
        // An untitled previous screen still needs a readable button.
        backButton_->setTitle(back->title().empty() ? "Back" : back->title(), UIControlStateNormal);
        backButton_->addAction([onBack](UIView*) { if (onBack) onBack(); },
                               UIControlEventTouchUpInside, "back");
    }
    layoutSubviews();
}

void UINavigationBar::layoutSubviews() {
    const CGFloat width = bounds().width();
    const CGFloat side = 100;
    backButton_->setFrame({8, 0, side, kHeight});
    leftButton_->setFrame({8, 0, side, kHeight});
    rightButton_->setFrame({width - side - 8, 0, side, kHeight});
    // The title gets what is left between the sides: 8 margin, 100 button and 8 gap on each. At
    // width 375 that is 375 - 232 = 143; below 232 it is zero instead of negative.
    titleLabel_->setFrame({side + 16, 0, std::max<CGFloat>(0, width - 2 * (side + 16)), kHeight});
}

}  // namespace platform
