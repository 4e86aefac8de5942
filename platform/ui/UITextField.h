#pragma once

// A one-line editable text. Editing begins when it becomes the first responder and ends when
// it resigns (resignFirstResponder, endEditing on an ancestor, leaving the window). Typing
// never ends editing; the return key asks the delegate.

#include <string>

#include "platform/ui/UIControl.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"

namespace platform {

class UITextField;

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField* textField) { (void)textField; return true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) { (void)textField; }
    virtual void textFieldDidEndEditing(UITextField* textField) { (void)textField; }
    // The return key: true lets the field end editing.
    virtual bool textFieldShouldReturn(UITextField* textField) { (void)textField; return true; }
};

// The keyboard a phone opens for the field.
enum UIKeyboardType { UIKeyboardTypeDefault = 0, UIKeyboardTypeDecimalPad = 8, UIKeyboardTypeEmailAddress = 7 };

class UITextField : public UIControl {
public:
    UITextField();
    explicit UITextField(CGRect frame);
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const UIFontPtr& font() const { return font_; }
    void setFont(UIFontPtr font);
    const UIColorPtr& textColor() const { return textColor_; }
    void setTextColor(UIColorPtr color) { textColor_ = std::move(color); }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    UIKeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(UIKeyboardType type) { keyboardType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    UITextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(UITextFieldDelegate* delegate) { delegate_ = delegate; }
    bool isEditing() const { return isFirstResponder(); }

    bool canBecomeFirstResponder() const override;
    bool userTapped() override;

    // A person typed: the text becomes `text` (editing starts if it had not).
    bool userTyped(const std::string& text);
    // A person pressed the return key.
    bool userPressedReturn();

    void fillRenderNode(RenderNode& node) const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    std::string text_;
    std::string placeholder_;
    UIFontPtr font_;
    UIColorPtr textColor_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    bool secure_ = false;
    UIKeyboardType keyboardType_ = UIKeyboardTypeDefault;
    UITextFieldDelegate* delegate_ = nullptr;
};

}  // namespace platform
