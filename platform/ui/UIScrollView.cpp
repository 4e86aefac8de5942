/*
 * Scrolls by moving the bounds origin, which is the only place the offset is stored. Size and
 * inset changes that must move the offset go through setContentOffset, so scrollViewDidScroll
 * hears of them too, after the bounds are updated.
 */
#include "platform/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace platform {

UIScrollView::UIScrollView() : UIScrollView(CGRect{}) {}

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) {}

void UIScrollView::setContentOffset(CGPoint offset, bool /*animated*/) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    if (offset == contentOffset()) return;
    CGRect b = bounds();
    b.origin = offset;
    setBounds(b);
    scrollViewDidScroll();
}

void UIScrollView::setContentSize(CGSize size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    const CGPoint offset = contentOffset();
    // Example for height, no inset: a 600-point view at offset 400 whose content shrinks to 700
    // clamps to 100 and moves there. An offset of -50 clamps to 0, but the minimum keeps -50.
    const CGPoint clamped = clampedContentOffset(offset);
    // Only the trailing edge: an offset above the top (pulled down) is not this change's business.
    const CGPoint moved{std::min(offset.x, clamped.x), std::min(offset.y, clamped.y)};
    if (moved != offset) setContentOffset(moved);
}

void UIScrollView::setContentInset(UIEdgeInsets inset) {
    const UIEdgeInsets old = contentInset_;
    // Must be read before the inset is replaced, while the old resting offset is still known.
    const bool resting = contentOffset() == CGPoint{-old.left, -old.top};
    contentInset_ = inset;
    if (resting) setContentOffset({-inset.left, -inset.top});
}

CGPoint UIScrollView::clampedContentOffset(CGPoint offset) const {
    auto clamp = [](double value, double low, double contentLength, double viewLength,
                    double trailingInset) {
        if (!std::isfinite(value)) value = low;
        // Content shorter than the view would put the upper limit below low, which std::clamp does
        // not allow; the maximum pins such content to low.
        const double high = std::max(low, contentLength + trailingInset - viewLength);
        return std::clamp(value, low, high);
    };
    const CGSize size = bounds().size;
    return {clamp(offset.x, -contentInset_.left, contentSize_.width, size.width,
                  contentInset_.right),
            clamp(offset.y, -contentInset_.top, contentSize_.height, size.height,
                  contentInset_.bottom)};
}

}  // namespace platform
