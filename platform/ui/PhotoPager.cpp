/*
 * Steps through a set of photos in borrowed controls. show() and step() both settle the index
 * first and then let showCurrent() bring the image, buttons and dots in line with it. While there
 * are photos, `shown_` is a valid index into them. capture() only stores the controls, so it has
 * to come before the show() that should appear.
 */
#include "platform/ui/PhotoPager.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// How faint a step button is drawn at its end.
constexpr double kEndAlpha = 0.35;

void enable(UIButton& button, bool enabled) {
    button.setEnabled(enabled);
    button.setAlpha(enabled ? 1.0 : kEndAlpha);
}

}  // namespace

void PhotoPager::capture(UIImageView& view, UIButton& previous, UIButton& next, UILabel& dots) {
    view_ = &view;
    previous_ = &previous;
    next_ = &next;
    dots_ = &dots;
}

void PhotoPager::show(std::vector<UIImagePtr> photos, std::size_t index) {
    photos_ = std::move(photos);
    shown_ = photos_.empty() ? 0 : std::min(index, photos_.size() - 1);
    showCurrent();
}

void PhotoPager::step(int by) {
    if (photos_.empty()) return;
    // Signed arithmetic lets a negative step go below zero and be clamped; the unsigned index
    // would wrap around.
    const long long last = static_cast<long long>(photos_.size()) - 1;
    long long target = static_cast<long long>(shown_) + by;
    if (target < 0) target = 0;
    if (target > last) target = last;
    shown_ = static_cast<std::size_t>(target);
    showCurrent();
}

void PhotoPager::showCurrent() {
    // capture() sets all four pointers together, so testing one covers the rest.
    if (!view_) return;
    const bool several = photos_.size() > 1;
    previous_->setHidden(!several);
    next_->setHidden(!several);
    dots_->setHidden(!several);
    if (photos_.empty()) return;
    view_->setImage(photos_[shown_]);
    if (!several) return;
    enable(*previous_, shown_ > 0);
    enable(*next_, shown_ + 1 < photos_.size());
    std::string dots;
    // The second of three photos gives an empty, a filled and an empty circle, separated by
    // spaces.
    for (std::size_t i = 0; i < photos_.size(); ++i) dots += (i > 0 ? " " : "") + std::string(i == shown_ ? "\u25CF" : "\u25CB");
    dots_->setText(dots);
    dots_->setAccessibilityLabel("Photo " + std::to_string(shown_ + 1) + " of " + std::to_string(photos_.size()));
}

}  // namespace platform
