/*
 * Stores text and its style, measures the text for layout and copies everything into the render
 * node. The constructor and setFont both make sure a font is present, so the measuring and
 * rendering code uses font_ without a null check.
 */
#include "platform/ui/UILabel.h"

namespace platform {

UILabel::UILabel() : UILabel(CGRect{}) {}

UILabel::UILabel(CGRect frame) : UIView(frame), font_(UIFont::systemFontOfSize(17)) {
    setUserInteractionEnabled(false);
}

void UILabel::setFont(UIFontPtr font) {
    // nil restores the default font, as UIKit does.
    font_ = font ? std::move(font) : UIFont::systemFontOfSize(17);
}

CGSize UILabel::intrinsicContentSize() const {
    // Without this an empty label could still take up the font's line height.
    if (text_.empty()) return {0, 0};
    return font_->sizeOfText(text_);
}

std::string textAlignmentName(NSTextAlignment alignment) {
    switch (alignment) {
        case NSTextAlignmentCenter: return "center";
        case NSTextAlignmentRight: return "right";
        default: return "left";
    }
}

void UILabel::fillRenderNode(RenderNode& node) const {
    UIView::fillRenderNode(node);
    node.text = text_;
    // With no colour set, the node keeps the value it already had.
    if (textColor_) node.textColor = textColor_->cssText();
    node.fontName = font_->fontName();
    node.fontSize = font_->pointSize();
    node.textAlignment = textAlignmentName(alignment_);
    node.numberOfLines = numberOfLines_;
}

}  // namespace platform
