#include "platform/ui/UIButton.h"

#include <algorithm>

#include "platform/graphics/PixelImage.h"

namespace platform {
namespace {

// The states whose own values a state falls back through, most specific first.
std::vector<unsigned> fallbackStates(unsigned state) {
    std::vector<unsigned> order{state};
    if (state & UIControlStateDisabled) order.push_back(UIControlStateDisabled);
    if (state & UIControlStateSelected) order.push_back(UIControlStateSelected);
    if (state & UIControlStateHighlighted) order.push_back(UIControlStateHighlighted);
    order.push_back(UIControlStateNormal);
    return order;
}

}  // namespace

UIButton::UIButton() : UIButton(CGRect{}) {}

UIButton::UIButton(CGRect frame)
    : UIControl(frame), titleLabel_(std::make_shared<UILabel>()), imageView_(std::make_shared<UIImageView>()) {
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    imageView_->setContentMode(UIViewContentModeScaleAspectFit);
    addSubview(imageView_);
    addSubview(titleLabel_);
    layoutSubviews();
}

template <class T>
T UIButton::lookup(const std::map<unsigned, T>& values, unsigned state) {
    for (unsigned s : fallbackStates(state)) {
        auto found = values.find(s);
        if (found != values.end() && found->second != T{}) return found->second;
    }
    return T{};
}

void UIButton::setTitle(std::string title, unsigned state) {
    const std::string before = currentTitle();
    titles_[state] = std::move(title);
    // A title for the current state (or one it falls back to) shows at once, replacing a text
    // set directly on the label.
    const auto order = fallbackStates(this->state());
    if (std::find(order.begin(), order.end(), state) != order.end()) {
        titleLabel_->setText(currentTitle());
        layoutSubviews();
    }
    (void)before;
}

std::string UIButton::titleForState(unsigned state) const {
    auto found = titles_.find(state);
    return found == titles_.end() ? std::string() : found->second;
}

std::string UIButton::currentTitle() const { return lookup(titles_, state()); }

void UIButton::setTitleColor(UIColorPtr color, unsigned state) {
    titleColors_[state] = std::move(color);
    titleLabel_->setTextColor(lookup(titleColors_, this->state()));
}

UIColorPtr UIButton::titleColorForState(unsigned state) const {
    auto found = titleColors_.find(state);
    return found == titleColors_.end() ? nullptr : found->second;
}

void UIButton::setImage(UIImagePtr image, unsigned state) {
    images_[state] = std::move(image);
    imageView_->setImage(currentImage());
    layoutSubviews();
}

UIImagePtr UIButton::imageForState(unsigned state) const {
    auto found = images_.find(state);
    return found == images_.end() ? nullptr : found->second;
}

UIImagePtr UIButton::currentImage() const { return lookup(images_, state()); }

void UIButton::stateDidChange(unsigned oldState) {
    if (lookup(titles_, oldState) != currentTitle()) titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(lookup(titleColors_, state()));
    imageView_->setImage(currentImage());
    layoutSubviews();
}

void UIButton::setSemanticContentAttribute(int attribute) {
    semanticContentAttribute_ = attribute;
    layoutSubviews();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageEdgeInsets_ = insets;
    layoutSubviews();
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentEdgeInsets_ = insets;
    layoutSubviews();
}

void UIButton::setFrame(CGRect frame) {
    UIControl::setFrame(frame);
    layoutSubviews();
}

// The image's size fitted to the content height, keeping its aspect ratio.
CGSize UIButton::imageSize() const {
    UIImagePtr image = currentImage();
    if (!image) return {0, 0};
    auto pixels = image->pixels();
    const CGFloat available = std::max<CGFloat>(0, bounds().height() - contentEdgeInsets_.top - contentEdgeInsets_.bottom);
    if (!pixels || pixels->empty()) return {available, available};
    CGSize natural{static_cast<CGFloat>(pixels->width) / 2.0, static_cast<CGFloat>(pixels->height) / 2.0};
    if (natural.height > available && natural.height > 0) {
        const CGFloat scale = available / natural.height;
        natural = {natural.width * scale, available};
    }
    return natural;
}

CGSize UIButton::intrinsicContentSize() const {
    const CGSize title = titleLabel_->intrinsicContentSize();
    const CGSize image = imageSize();
    return {title.width + image.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
            std::max(title.height, image.height) + contentEdgeInsets_.top + contentEdgeInsets_.bottom};
}

void UIButton::layoutSubviews() {
    if (!titleLabel_ || !imageView_) return;
    const CGRect content{contentEdgeInsets_.left, contentEdgeInsets_.top,
                         std::max<CGFloat>(0, bounds().width() - contentEdgeInsets_.left - contentEdgeInsets_.right),
                         std::max<CGFloat>(0, bounds().height() - contentEdgeInsets_.top - contentEdgeInsets_.bottom)};
    const CGSize image = imageSize();
    CGSize title = titleLabel_->intrinsicContentSize();
    title.width = std::min(title.width, std::max<CGFloat>(0, content.width() - image.width));
    title.height = std::min(title.height, content.height());
    const CGFloat groupWidth = image.width + title.width;
    const CGFloat start = content.minX() + (content.width() - groupWidth) / 2;
    const bool imageAfterTitle = semanticContentAttribute_ == UISemanticContentAttributeForceRightToLeft;
    const CGFloat imageX = imageAfterTitle ? start + title.width : start;
    const CGFloat titleX = imageAfterTitle ? start : start + image.width;
    const CGFloat shiftX = (imageEdgeInsets_.left - imageEdgeInsets_.right) / 2;
    const CGFloat shiftY = (imageEdgeInsets_.top - imageEdgeInsets_.bottom) / 2;
    imageView_->setFrame({imageX + shiftX, content.minY() + (content.height() - image.height) / 2 + shiftY,
                          image.width, image.height});
    titleLabel_->setFrame({titleX, content.minY() + (content.height() - title.height) / 2, title.width, title.height});
}

void UIButton::fillRenderNode(RenderNode& node) const { UIControl::fillRenderNode(node); }

}  // namespace platform
