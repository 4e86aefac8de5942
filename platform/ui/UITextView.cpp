/*
 * Fills the node as a text field does, then removes the line limit.
 */
#include "platform/ui/UITextView.h"

#include "platform/ui/RenderNode.h"

namespace platform {

void UITextView::fillRenderNode(RenderNode& node) const {
    UITextField::fillRenderNode(node);
    node.numberOfLines = 0;
}

}  // namespace platform
