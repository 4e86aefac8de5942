#pragma once

// A control with a title and an image per state.
//
// Decisions:
// - The title label and the image view are real subviews, laid out by the button: image then
//   title, centred; the semantic content attribute "force right-to-left" (4) puts the image
//   after the title. Image edge insets move the image by half their left/right (top/bottom)
//   difference, as UIKit's centred content does.
// - The title label shows the title of the current state (falling back to the normal title).
//   A text set directly on titleLabel stays until the next setTitle for the current state, or
//   a state change that changes the current state's title.

#include <map>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {

enum UISemanticContentAttribute {
    UISemanticContentAttributeUnspecified = 0,
    UISemanticContentAttributePlayback = 1,
    UISemanticContentAttributeSpatial = 2,
    UISemanticContentAttributeForceLeftToRight = 3,
    UISemanticContentAttributeForceRightToLeft = 4,
};

class UIButton : public UIControl {
public:
    UIButton();
    explicit UIButton(CGRect frame);
    std::string className() const override { return "UIButton"; }

    void setTitle(std::string title, unsigned state);
    // The title set for exactly that state, or "" when none.
    std::string titleForState(unsigned state) const;
    // The title the current state shows (its own, else the normal one).
    std::string currentTitle() const;
    void setTitleColor(UIColorPtr color, unsigned state);
    UIColorPtr titleColorForState(unsigned state) const;
    void setImage(UIImagePtr image, unsigned state);
    UIImagePtr imageForState(unsigned state) const;
    UIImagePtr currentImage() const;

    UILabel* titleLabel() const { return titleLabel_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }

    int semanticContentAttribute() const { return semanticContentAttribute_; }
    void setSemanticContentAttribute(int attribute);
    UIEdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(UIEdgeInsets insets);
    UIEdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(UIEdgeInsets insets);

    CGSize intrinsicContentSize() const override;
    void layoutSubviews() override;
    void setFrame(CGRect frame) override;
    void fillRenderNode(RenderNode& node) const override;

protected:
    void stateDidChange(unsigned oldState) override;

private:
    template <class T>
    static T lookup(const std::map<unsigned, T>& values, unsigned state);
    void showCurrentContent();
    CGSize imageSize() const;

    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, UIColorPtr> titleColors_;
    std::map<unsigned, UIImagePtr> images_;
    int semanticContentAttribute_ = UISemanticContentAttributeUnspecified;
    UIEdgeInsets imageEdgeInsets_;
    UIEdgeInsets contentEdgeInsets_;
};

}  // namespace platform
