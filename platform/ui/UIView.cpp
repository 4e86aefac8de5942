/*
 * Keeps a tree of rectangles in which parents hold children by shared pointer and children point
 * back with raw ones. A change of size runs down the tree through resizeSubviews and setFrame,
 * while questions about window, visibility and coordinates climb the superview chain. Adding or
 * removing a view settles the links first and then calls notifyWindowChanged, which walks the
 * moved subtree so that editing stops and controllers can send their appearance callbacks.
 */
#include "platform/ui/UIView.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/UIViewController.h"

namespace platform {
namespace {

// The first id is 1, since the counter is raised before it is read. The atomic keeps ids distinct
// when views are made on several threads.
std::uint64_t nextViewId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}  // namespace

UIView::UIView() : UIView(CGRect{}) {}

UIView::UIView(CGRect frame)
    : id_(nextViewId()), frame_(frame), bounds_({0, 0}, frame.size) {}

UIView::~UIView() {
    // Children held elsewhere can outlive this view, so their raw back pointers are cleared here.
    for (auto& child : subviews_) child->superview_ = nullptr;
}

void UIView::setFrame(CGRect frame) {
    const CGSize oldSize = frame_.size;
    frame_ = frame;
    // Only the size is shared with bounds; the bounds origin, which shifts the subviews, stays as
    // it was.
    bounds_.size = frame.size;
    if (oldSize != frame.size) resizeSubviews(oldSize);
}

void UIView::setBounds(CGRect bounds) {
    const CGSize oldSize = bounds_.size;
    bounds_ = bounds;
    frame_.size = bounds.size;
    if (oldSize != bounds.size) resizeSubviews(oldSize);
}

// UIKit's springs and struts: the flexible parts of each axis share the change in size in
// proportion to their current lengths (equally when they are all zero), so three views side by
// side with flexible margins and widths keep their thirds of a wider or narrower parent.
void UIView::resizeSubviews(CGSize oldSize) {
    const double dw = frame_.size.width - oldSize.width;
    const double dh = frame_.size.height - oldSize.height;
    for (auto& child : subviews_) {
        const unsigned mask = child->autoresizingMask_;
        if (mask == UIViewAutoresizingNone) continue;
        CGRect f = child->frame_;
        // Works on one axis. With all three parts flexible, a child at 100 with length 100 in a
        // parent growing from 300 to 360 has parts of 100 each, so each takes 20 of the 60: origin
        // 120, length 120. The trailing share is not stored, as it is simply the space left over.
        auto distribute = [](double delta, double oldExtent, bool leading, bool size, bool trailing,
                             double& origin, double& length) {
            const int parts = int(leading) + int(size) + int(trailing);
            if (parts == 0) return;
            // Clamping keeps a child that sticks out of its parent from contributing a negative
            // part to the proportions.
            const double lead = std::max(0.0, origin);
            const double trail = std::max(0.0, oldExtent - origin - length);
            const double body = std::max(0.0, length);
            const double flexible = (leading ? lead : 0) + (size ? body : 0) + (trailing ? trail : 0);
            auto shareOf = [&](double part) { return flexible > 0 ? delta * part / flexible : delta / parts; };
            const double leadShare = leading ? shareOf(lead) : 0;
            const double sizeShare = size ? shareOf(body) : 0;
            origin += leadShare;
            length += sizeShare;
        };
        distribute(dw, oldSize.width, mask & UIViewAutoresizingFlexibleLeftMargin,
                   mask & UIViewAutoresizingFlexibleWidth,
                   mask & UIViewAutoresizingFlexibleRightMargin, f.origin.x, f.size.width);
        distribute(dh, oldSize.height, mask & UIViewAutoresizingFlexibleTopMargin,
                   mask & UIViewAutoresizingFlexibleHeight,
                   mask & UIViewAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height);
        // Going through setFrame passes the change on to the child's own subviews.
        child->setFrame(f);
    }
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
    insertSubviewAtIndex(std::move(view), subviews_.size());
}

void UIView::insertSubviewAtIndex(std::shared_ptr<UIView> view, std::size_t index) {
    // The last test refuses an ancestor of this view, which would close the tree into a loop of
    // owners.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
    } else if (view->superview_) {
        view->removeFromSuperview();
    }
    // Clamped after the removal above, because the index may count the view itself. Re-adding the
    // first of three children asks for index 3, but two remain, so it lands at 2, the end.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = this;
    view->notifyWindowChanged();
}

void UIView::removeFromSuperview() {
    UIView* parent = superview_;
    if (!parent) return;
    // The parent may hold the last reference; without this one the erase could destroy the view
    // before the lines that follow.
    auto keepAlive = shared_from_this();
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const auto& v) { return v.get() == this; }),
                   siblings.end());
    superview_ = nullptr;
    notifyWindowChanged();
}

// A view counts as its own descendant, and a null ancestor gives false.
bool UIView::isDescendantOfView(const UIView* ancestor) const {
    for (const UIView* v = this; v; v = v->superview_) {
        if (v == ancestor) return true;
    }
    return false;
}

// Searches depth first, this view before its children. Tags start at 0, so looking for 0 finds the
// first untagged view.
UIView* UIView::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& child : subviews_) {
        if (UIView* found = child->viewWithTag(tag)) return found;
    }
    return nullptr;
}

UIView* UIView::findViewById(std::uint64_t id) {
    if (id_ == id) return this;
    for (auto& child : subviews_) {
        if (UIView* found = child->findViewById(id)) return found;
    }
    return nullptr;
}

UIWindow* UIView::window() const { return superview_ ? superview_->window() : nullptr; }

CGPoint UIView::convertPointToWindow(CGPoint point) const {
    // Subtracting a bounds origin turns a view's inner coordinates into offsets from its frame.
    // For point (0, 0) in a view at (10, 20), whose parent sits at (0, 100) with bounds origin (0,
    // 50), the steps give (10, 20), (10, -30) and (10, 70).
    CGPoint p{point.x - bounds_.origin.x, point.y - bounds_.origin.y};
    for (const UIView* v = this; v; v = v->superview_) {
        p.x += v->frame_.origin.x;
        p.y += v->frame_.origin.y;
        if (v->superview_) {
            p.x -= v->superview_->bounds_.origin.x;
            p.y -= v->superview_->bounds_.origin.y;
        }
    }
    return p;
}

bool UIView::endEditing(bool force) {
    // The first responder is shared by the whole program and need not be a view, hence the cast
    // and the subtree test.
    auto* editing = dynamic_cast<UIView*>(UIResponder::currentFirstResponder());
    if (!editing || !editing->isDescendantOfView(this)) return false;
    if (force) {
        editing->resignFirstResponder();
        return !editing->isFirstResponder();
    }
    return editing->resignFirstResponder() && !editing->isFirstResponder();
}

bool UIView::isShownOnScreen() const {
    if (!window()) return false;
    for (const UIView* v = this; v; v = v->superview_) {
        if (v->hidden_ || v->alpha_ <= 0.0) return false;
    }
    return true;
}

UIResponder* UIView::nextResponder() const {
    // A root view hands events to its controller, whose own nextResponder goes on to this view's
    // superview, so the controller sits between the two.
    if (owningViewController_) return owningViewController_;
    return superview_;
}

void UIView::layoutIfNeeded() {
    // Parents go first, so children lay themselves out within sizes already settled. The loop
    // walks the live list: a child's layout must not add or remove siblings.
    layoutSubviews();
    for (auto& child : subviews_) child->layoutIfNeeded();
}

void UIView::notifyWindowChanged() {
    didMoveToWindow();
    if (isFirstResponder() && !window()) resignFirstResponder();
    // The owning controller hears of it before the controllers of nested views, so a
    // container's callbacks come before (and are forwarded to) its children's.
    if (owningViewController_) owningViewController_->rootViewWindowDidChange();
    auto children = subviews_;  // a callback may change the tree
    for (auto& child : children) {
        // A child that a callback moved elsewhere was already notified by that move.
        if (child->superview_ == this) child->notifyWindowChanged();
    }
}

void UIView::fillRenderNode(RenderNode& node) const {
    node.id = id_;
    node.className = runtimeClassName();
    node.outlet = outletName_;
    node.outletIndex = outletIndex_;
    node.hidden = hidden_;
    node.alpha = alpha_;
    node.clipsToBounds = layer_.masksToBounds;
    node.cornerRadius = layer_.cornerRadius;
    node.borderWidth = layer_.borderWidth;
    // An unset colour leaves the node's own value untouched.
    if (layer_.borderColor) node.borderColor = layer_.borderColor->cssText();
    if (backgroundColor_) node.backgroundColor = backgroundColor_->cssText();
    node.accessibilityLabel = accessibilityLabel_;
    node.tab = (accessibilityTraits_ & UIAccessibilityTraitTab) != 0;
    node.announced = (accessibilityTraits_ & UIAccessibilityTraitAlert) != 0;
}

}  // namespace platform
