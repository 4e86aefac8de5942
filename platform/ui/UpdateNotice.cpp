/*
 * Floats one reusable button over a view and hands its tap to the latest closure given. The first
 * show() builds the button; each show() then places it and makes sure it is in front. A tap hides
 * the notice before running the closure, so the closure may call show() again without being
 * undone.
 */
#include "platform/ui/UpdateNotice.h"

#include <algorithm>
#include <string>

#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

namespace platform {
namespace {

constexpr CGFloat kWidth = 220;
constexpr CGFloat kHeight = 36;  // with the margin above it, a touch target of 44 points
constexpr CGFloat kTop = 8;

}  // namespace

void UpdateNotice::show(UIView& view, std::function<void()> tapped) {
    tapped_ = std::move(tapped);
    if (!button_) {
        button_ = std::make_shared<UIButton>();
        button_->setTitle(std::string(kText), UIControlStateNormal);
        button_->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
        button_->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button_->setBackgroundColor(UIColor::colorWithRed(0.2, 0.188, 0.173, 0.94));
        button_->layer().setCornerRadius(kHeight / 2);
        button_->setClipsToBounds(true);
        button_->addAction(
            [this](UIView*) {
                // Kept past hide(), which lets go of the closure that is running.
                std::function<void()> tapped = std::move(tapped_);
                hide();
                if (tapped) tapped();
            },
            UIControlEventTouchUpInside, std::string(kActionName));
    }
    // Leaves at least 8 points on each side: a view 320 wide gives 220, one 200 wide gives 184.
    const CGFloat width = std::min(kWidth, view.bounds().width() - 16);
    button_->setFrame(CGRect(view.bounds().width() / 2 - width / 2, kTop, width, kHeight));
    button_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                 UIViewAutoresizingFlexibleBottomMargin);
    // Last among the view's subviews: drawn above them.
    if (button_->superview() != &view || view.subviews().back() != button_) {
        // Needed on first showing, in a different view, or when later subviews cover the button.
        // The superview test runs first, so back() is read only when the view holds at least this
        // button.
        button_->removeFromSuperview();
        view.addSubview(button_);
    }
}

void UpdateNotice::hide() {
    if (button_) button_->removeFromSuperview();
    tapped_ = nullptr;
}

bool UpdateNotice::isShown() const { return button_ && button_->superview() != nullptr; }

}  // namespace platform
