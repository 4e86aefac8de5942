#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

// The lines a text takes in a label of this width and font: words wrap, a word wider than the
// line breaks inside, and every "\n" starts a line. An empty text takes one line.
int wrappedLineCount(const platform::UIFont& font, std::string_view text, platform::CGFloat width);

// The column of an item detail screen inside its scroll view, laid out around the item's name
// and description: the name takes the lines it needs (up to its label's limit), the
// description (when there is one) the lines it needs right below it, and every view that the
// layout put below the name moves down by the room they took; the content then ends below the
// lowest view. Laid out again from the layout's own frames each time, so it never drifts.
class DetailStack {
public:
    // Remembers the layout's frames; call once the outlets are connected.
    void capture(platform::UIScrollView& scroll, platform::UILabel& name, platform::UILabel& details);
    void layOut();

private:
    platform::UIScrollView* scroll_ = nullptr;
    platform::UILabel* name_ = nullptr;
    platform::UILabel* details_ = nullptr;
    platform::CGRect nameFrame_;
    platform::CGRect detailsFrame_;
    std::vector<std::pair<platform::UIView*, platform::CGRect>> below_;
};

}  // namespace platform
