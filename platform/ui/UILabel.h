#pragma once

// A line (or lines) of text.

#include <string>

#include "platform/graphics/UIFont.h"
#include "platform/ui/UIView.h"

namespace platform {

enum NSTextAlignment { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2 };

class UILabel : public UIView {
public:
    UILabel();
    explicit UILabel(CGRect frame);
    std::string className() const override { return "UILabel"; }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const UIColorPtr& textColor() const { return textColor_; }
    void setTextColor(UIColorPtr color) { textColor_ = std::move(color); }
    // Never null: a label starts with the system font at 17 points.
    const UIFontPtr& font() const { return font_; }
    void setFont(UIFontPtr font);
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines) { numberOfLines_ = lines; }

    // The text's size in the label's font (one line); zero for an empty text.
    CGSize intrinsicContentSize() const override;
    void fillRenderNode(RenderNode& node) const override;

private:
    std::string text_;
    UIColorPtr textColor_;
    UIFontPtr font_;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    int numberOfLines_ = 1;
};

std::string textAlignmentName(NSTextAlignment alignment);

}  // namespace platform
