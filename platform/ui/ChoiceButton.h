#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <span>

#include "platform/ui/DropDown.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/UIButton.h"
#include "platform/graphics/UIImage.h"

namespace platform {

// A button that opens a choice list: the arrow image goes after the title (on the side the
// layout direction puts last), pushed right by the room the title leaves plus `nudge`.
void placeArrowAfterTitle(UIButton& button, const UIImagePtr& arrow, CGFloat nudge = 0);

// Opens the list below its anchor only, its top edge on the anchor's bottom edge, closing on
// its own.
void anchorBelow(DropDown& menu, UIView* anchor);

// The choice texts of a fixed table.
std::vector<std::string> choiceTexts(std::span<const std::string_view> texts);

}  // namespace platform
