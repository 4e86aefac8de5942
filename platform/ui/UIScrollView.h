#pragma once

// A view whose bounds origin is the content offset, as in UIKit: subviews are placed in content
// coordinates and scrolling moves the bounds over them.
//
// Decisions:
// - setContentOffset does not clamp (UIKit does not either); a person's scroll goes through
//   clampedContentOffset, which keeps the content inside the inset edges.
// - When the content changes size and the offset now lies past its end (a search or a choice
//   made the list shorter), the offset moves back to the last place a person could scroll to,
//   as the real toolkit does; a list never stands over empty space.
// - The resting offset is (-inset.left, -inset.top). Changing the content inset while the view
//   rests there moves it to the new resting offset, so content never hides under a new inset.

#include <string>

#include "platform/ui/UIView.h"

namespace platform {

class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(CGRect frame);

    std::string className() const override { return "UIScrollView"; }

    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset, bool animated = false);
    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // The nearest offset a person can scroll to: content edges stay within the inset edges.
    CGPoint clampedContentOffset(CGPoint offset) const;
    // The part of the content on screen, in content coordinates.
    CGRect visibleRect() const { return bounds(); }

protected:
    // Called after the content offset changed.
    virtual void scrollViewDidScroll() {}

private:
    CGSize contentSize_;
    UIEdgeInsets contentInset_;
    bool scrollEnabled_ = true;
};

}  // namespace platform
