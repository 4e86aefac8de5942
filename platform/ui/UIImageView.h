/*
 * Declares a view that stores an image and a content mode and reports them through fillRenderNode.
 * Setting either one only stores it; the values are read when a render node is filled.
 */
#pragma once

// Shows an image (or nothing).

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

// The numbers are UIKit's raw values, which is why 3 is skipped; they must not be renumbered.
enum UIViewContentMode {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeCenter = 4,
};

std::string contentModeName(int mode);

class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    explicit UIImageView(UIImagePtr image);
    std::string className() const override { return "UIImageView"; }

    const UIImagePtr& image() const { return image_; }
    void setImage(UIImagePtr image) { image_ = std::move(image); }
    int contentMode() const { return contentMode_; }
    void setContentMode(int mode) { contentMode_ = mode; }

    void fillRenderNode(RenderNode& node) const override;

private:
    // Null means no image, and the node's image fields are then left alone.
    UIImagePtr image_;
    int contentMode_ = UIViewContentModeScaleToFill;
};

}  // namespace platform
