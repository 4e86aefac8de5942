#include "platform/ui/ReusableCell.h"

namespace platform {

void ReusableCell::fillRenderNode(RenderNode& node) const {
    UIView::fillRenderNode(node);
    node.reuseIdentifier = reuseIdentifier_;
    node.row = displayedRow_;
    node.selected = selected_;
}

}  // namespace platform
