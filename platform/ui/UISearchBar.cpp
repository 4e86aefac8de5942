/*
 * Turns taps, typing and the search key into focus changes and delegate calls. Typing takes focus
 * first when needed, so the delegate hears that editing began before it hears of the new text.
 */
#include "platform/ui/UISearchBar.h"

namespace platform {

UISearchBar::UISearchBar() : UISearchBar(CGRect{}) {}

UISearchBar::UISearchBar(CGRect frame) : UIView(frame) {}

bool UISearchBar::canBecomeFirstResponder() const { return isUserInteractionEnabled() && isShownOnScreen(); }

bool UISearchBar::userTapped() {
    if (!isUserInteractionEnabled() || !isShownOnScreen()) return false;
    return becomeFirstResponder();
}

bool UISearchBar::userTyped(const std::string& text) {
    // When focus is refused, the text stays as it was and the delegate is not told of a change.
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    text_ = text;
    if (delegate_) delegate_->searchBarTextDidChange(this, text_);
    return true;
}

bool UISearchBar::userPressedSearch() {
    if (!isFirstResponder()) return false;
    // Keeps a shared_ptr-owned bar alive until the method returns, even if the delegate drops its
    // last other owner.
    auto keep = weak_from_this().lock();
    if (delegate_) delegate_->searchBarSearchButtonClicked(this);
    return true;
}

void UISearchBar::didBecomeFirstResponder() {
    if (delegate_) delegate_->searchBarTextDidBeginEditing(this);
}

void UISearchBar::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    if (delegate_) delegate_->searchBarTextDidEndEditing(this);
}

void UISearchBar::fillRenderNode(RenderNode& node) const {
    UIView::fillRenderNode(node);
    node.text = text_;
    node.placeholder = placeholder_;
    node.focused = isFirstResponder();
}

}  // namespace platform
