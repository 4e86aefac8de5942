#pragma once

#include <string_view>

#include "platform/json/JsonValue.h"

namespace browse {

// What a tile and the Borrow button say about an item somebody else has borrowed.
inline constexpr std::string_view kLentOutText = "Lent out";
// How faint a lent-out tile and the disabled Borrow button are drawn, so neither looks offered.
inline constexpr double kLentOutAlpha = 0.5;

// True when the catalogue item is out on loan ("borrowed": true). The current user's own loans
// never reach the grid (they are hidden as borrowed), so on screen this means lent to someone
// else: borrowing it would be refused.
bool isLentOut(const platform::JsonValue& item);

}  // namespace browse
