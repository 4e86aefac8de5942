#pragma once

// What narrows the browse list right now, as the row of chips under "Showing:" names it: the
// category, the size, each colour, the price and distance ceilings, the order when it is not
// the first one, and the saved items. Each chip can be taken off on its own.

#include <string>
#include <vector>

namespace browse {

enum class ChipKind { Category, Size, Color, MaxPrice, MaxDistance, Order, Saved };

struct FilterChip {
    ChipKind kind;
    std::string text;   // "Dresses", "Size M", "Red", "Up to $10/day", "Within 2 mi", ...
    std::string color;  // the colour a Color chip stands for

    bool operator==(const FilterChip&) const = default;
};

// The chips for the browse state's inputs, in the order above.
std::vector<FilterChip> activeFilterChips();

// Takes the chip's narrowing off the browse state (the category or size back to all, a colour
// out of the chosen ones, a ceiling gone, the first order, every item rather than the saved).
// The list is not rebuilt here: the screen does that, with its texts.
void removeFilterChip(const FilterChip& chip);

inline constexpr const char* kClearAllText = "Clear all";

}  // namespace browse
