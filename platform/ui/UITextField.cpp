/*
 * Turns taps, typing and the return key into focus changes, delegate calls and control events.
 * Beginning and ending are reported from the UIResponder hooks, so they follow focus however it
 * moves; the delegate is told before the actions are sent.
 */
#include "platform/ui/UITextField.h"

namespace platform {

UITextField::UITextField() : UITextField(CGRect{}) {}

UITextField::UITextField(CGRect frame) : UIControl(frame), font_(UIFont::systemFontOfSize(17)) {}

// Null falls back to the system font because fillRenderNode dereferences font_ without a test.
void UITextField::setFont(UIFontPtr font) { font_ = font ? std::move(font) : UIFont::systemFontOfSize(17); }

bool UITextField::canBecomeFirstResponder() const {
    if (!isEnabled() || !isUserInteractionEnabled() || !isShownOnScreen()) return false;
    // The delegate is asked last, once the field itself could take focus, and on each query, not
    // just when editing begins.
    return !delegate_ || delegate_->textFieldShouldBeginEditing(const_cast<UITextField*>(this));
}

bool UITextField::userTapped() {
    if (!isEnabled() || !isUserInteractionEnabled() || !isShownOnScreen()) return false;
    return becomeFirstResponder();
}

bool UITextField::userTyped(const std::string& text) {
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    text_ = text;
    sendActionsForControlEvents(UIControlEventEditingChanged);
    return true;
}

bool UITextField::userPressedReturn() {
    if (!isFirstResponder()) return false;
    auto keep = weak_from_this().lock();
    // A false answer holds back only the event; the key still counts as handled. Focus is not
    // resigned here, so ending editing is left to the delegate or an action.
    const bool mayEnd = !delegate_ || delegate_->textFieldShouldReturn(this);
    if (mayEnd) sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
    return true;
}

void UITextField::didBecomeFirstResponder() {
    if (delegate_) delegate_->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
}

void UITextField::didResignFirstResponder() {
    // The delegate may drop the last other owner of a shared_ptr-owned field, and the event below
    // still needs the object.
    auto keep = weak_from_this().lock();
    if (delegate_) delegate_->textFieldDidEndEditing(this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UITextField::fillRenderNode(RenderNode& node) const {
    UIControl::fillRenderNode(node);
    node.text = text_;
    node.placeholder = placeholder_;
    if (textColor_) node.textColor = textColor_->cssText();
    node.fontName = font_->fontName();
    node.fontSize = font_->pointSize();
    node.textAlignment = textAlignmentName(alignment_);
    node.secure = secure_;
    switch (keyboardType_) {
        case UIKeyboardTypeDecimalPad: node.keyboardType = "decimalPad"; break;
        case UIKeyboardTypeEmailAddress: node.keyboardType = "emailAddress"; break;
        // The default type leaves the node's keyboardType as it was.
        case UIKeyboardTypeDefault: break;
    }
    node.focused = isFirstResponder();
}

}  // namespace platform
