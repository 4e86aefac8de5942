/*
 * Keeps the state of drop-down lists and works out where the open one belongs; nothing is drawn
 * here. Two statics are shared by all lists: the appearance and a pointer to the open list, which
 * is all that being visible means. show() asks frameInWindow() for a place and takes over that
 * pointer only if at least one row fits. A chosen row or an outside touch comes in through the
 * user... methods, which clear the pointer again.
 */
#include "platform/ui/DropDown.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Console.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {
namespace {

DropDownAppearance& sharedAppearance() {
    static DropDownAppearance appearance;
    return appearance;
}

// A non-owning pointer, returned by reference so callers can assign it. The destructor clears it
// when the open list dies, otherwise it would dangle.
DropDown*& openList() {
    static DropDown* open = nullptr;
    return open;
}

}  // namespace

const DropDownAppearance& DropDown::appearance() { return sharedAppearance(); }
void DropDown::setTextColor(UIColorPtr color) { sharedAppearance().textColor = std::move(color); }
void DropDown::setTextFont(UIFontPtr font) { sharedAppearance().textFont = std::move(font); }
void DropDown::setBackgroundColor(UIColorPtr color) {
    sharedAppearance().backgroundColor = std::move(color);
}

void DropDown::setCellHeight(CGFloat height) {
    // The finiteness test is needed besides the comparison, because NaN <= 0 is false and would
    // pass.
    if (!std::isfinite(height) || height <= 0) {
        print("DropDown: row height must be positive; keeping the previous one");
        return;
    }
    sharedAppearance().cellHeight = height;
}

void DropDown::resetAppearance() { sharedAppearance() = DropDownAppearance{}; }

void DropDown::reset() {
    if (isVisible()) hide();
    anchor_.reset();
    direction_ = Direction::any;
    dismissMode_ = DismissMode::automatic;
    bottomOffset_ = {};
    dataSource_.clear();
    selectionAction_ = nullptr;
}

DropDown::~DropDown() {
    if (openList() == this) openList() = nullptr;
}

UIView* DropDown::anchorView() const { return anchor_.lock().get(); }

void DropDown::setAnchorView(UIView* view) {
    // weak_from_this() gives an empty pointer for a view that no shared_ptr owns, which the check
    // below reports.
    anchor_ = view ? view->weak_from_this() : std::weak_ptr<UIView>{};
    if (view && anchor_.expired()) {
        print("DropDown: the anchor view is not owned by a view tree; the list has no anchor");
    }
}

std::optional<CGRect> DropDown::frameInWindow() const {
    auto anchor = anchor_.lock();
    if (!anchor) return std::nullopt;
    UIWindow* window = anchor->window();
    if (!window) return std::nullopt;
    const CGFloat rowHeight = appearance().cellHeight;
    const CGFloat fullHeight = rowHeight * static_cast<CGFloat>(dataSource_.size());
    const CGPoint anchorOrigin = anchor->convertPointToWindow({0, 0});
    const CGFloat windowHeight = window->bounds().height();
    const CGFloat width = anchor->bounds().width();

    const CGFloat belowTop = anchorOrigin.y + bottomOffset_.y;
    const CGFloat roomBelow = std::max(0.0, windowHeight - belowTop);
    const CGFloat roomAbove = std::max(0.0, anchorOrigin.y);
    const bool fitsBelow = fullHeight <= roomBelow;
    // In a window 800 high, take an anchor at y 700, an offset of 40 and five rows of 44. The list
    // needs 220 but has 60 below and 700 above, so `any` opens it upwards from y 480, while
    // `bottom` cuts it to 60. Upwards, only the horizontal offset applies.
    const bool openAbove = direction_ == Direction::top ||
                           (direction_ == Direction::any && !fitsBelow && roomAbove > roomBelow);
    if (openAbove) {
        const CGFloat height = std::min(fullHeight, roomAbove);
        return CGRect{anchorOrigin.x + bottomOffset_.x, anchorOrigin.y - height, width, height};
    }
    return CGRect{anchorOrigin.x + bottomOffset_.x, belowTop, width, std::min(fullHeight, roomBelow)};
}

DropDown::ShowResult DropDown::show() {
    ShowResult result;
    auto frame = frameInWindow();
    if (!frame) {
        print("DropDown: cannot show a list whose anchor view is not on screen");
        return result;
    }
    const CGFloat fullHeight =
        appearance().cellHeight * static_cast<CGFloat>(dataSource_.size());
    if (frame->height() < fullHeight) result.offscreenHeight = fullHeight - frame->height();
    // An empty list may open with no height; otherwise one whole row must fit. On refusal the
    // pointer is left alone, so a list that was already open stays open.
    result.canBeDisplayed = dataSource_.empty() || frame->height() >= appearance().cellHeight;
    if (!result.canBeDisplayed) return result;
    openList() = this;
    return result;
}

void DropDown::hide() {
    if (openList() == this) openList() = nullptr;
}

bool DropDown::userSelectedRow(int index) {
    if (!isVisible() || index < 0 || index >= static_cast<int>(dataSource_.size())) return false;
    // Text and action are copied before the call, since the action may refill, reset or destroy
    // this list. No member is touched after it starts.
    const std::string text = dataSource_[static_cast<std::size_t>(index)];
    SelectionAction action = selectionAction_;
    hide();
    if (action) action(index, text);
    return true;
}

DropDown* DropDown::visible() { return openList(); }

bool DropDown::userTappedOutside() {
    DropDown* open = openList();
    if (!open || open->dismissMode_ == DismissMode::manual) return false;
    open->hide();
    // hide() only clears the shared pointer, so `open` can still be read here.
    return open->dismissMode_ == DismissMode::onTap;
}

void DropDown::hideVisible() { openList() = nullptr; }

}  // namespace platform
