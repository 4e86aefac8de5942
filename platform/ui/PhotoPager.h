#pragma once

#include <cstddef>
#include <vector>

#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

namespace platform {

// Several photos in one image view, one at a time: a previous and a next button step through
// them (each disabled at its end) and a row of dots marks the one shown ("Photo 2 of 3" for a
// screen reader). With one photo or none the buttons and dots are hidden.
class PhotoPager {
public:
    void capture(UIImageView& view, UIButton& previous, UIButton& next, UILabel& dots);
    // Shows the photo at `index` (the last when there are fewer) of these photos.
    void show(std::vector<UIImagePtr> photos, std::size_t index = 0);
    // Moves by `by` photos, stopping at the first and the last.
    void step(int by);
    std::size_t shownIndex() const { return shown_; }
    std::size_t count() const { return photos_.size(); }

private:
    void showCurrent();

    UIImageView* view_ = nullptr;
    UIButton* previous_ = nullptr;
    UIButton* next_ = nullptr;
    UILabel* dots_ = nullptr;
    std::vector<UIImagePtr> photos_;
    std::size_t shown_ = 0;
};

}  // namespace platform
