/*
 * Holds an image and a content mode, and writes both into the render node on top of what UIView
 * writes.
 */
#include "platform/ui/UIImageView.h"

namespace platform {

UIImageView::UIImageView() : UIImageView(CGRect{}) {}

// Interaction starts off, so code that wants touches on an image has to turn it on.
UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(UIImagePtr image) : UIImageView(CGRect{}) { image_ = std::move(image); }

std::string contentModeName(int mode) {
    switch (mode) {
        case UIViewContentModeScaleToFill: return "scaleToFill";
        case UIViewContentModeScaleAspectFit: return "scaleAspectFit";
        case UIViewContentModeScaleAspectFill: return "scaleAspectFill";
        case UIViewContentModeCenter: return "center";
        // The mode is a plain int, so values without a case, such as 3, are reported as
        // scaleToFill.
        default: return "scaleToFill";
    }
}

void UIImageView::fillRenderNode(RenderNode& node) const {
    UIView::fillRenderNode(node);
    node.contentMode = contentModeName(contentMode_);
    if (image_) {
        node.imageId = image_->contentId();
        node.imageName = image_->catalogueName();
    }
}

}  // namespace platform
