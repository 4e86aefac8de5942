/*
 * Turns the filters held in the browse state into chips, and takes one filter off when its chip is
 * removed. Both functions go straight to the shared accessors, so a list of chips is a snapshot
 * that has to be made again after a removal. The chip's kind picks the state to reset; a colour
 * chip also needs its stored colour.
 */
#include "browse/ActiveFilters.h"

#include <algorithm>

#include "browse/BrowseState.h"
#include "browse/FilterInputs.h"
#include "browse/ProductBrowseViewController.h"
#include "model/LoanCost.h"

namespace browse {

std::vector<FilterChip> activeFilterChips() {
    std::vector<FilterChip> chips;
    const int category = categoryIndex();
    // Rows 0 to 4 name a category; row 5 is all items and gives no chip, even with the filter on.
    if (categoryFilterOn() && category >= 0 && category < kAllCategoriesIndex) {
        chips.push_back({ChipKind::Category, std::string(kCategoryMenuTexts[static_cast<std::size_t>(category)]), {}});
    }
    const int size = sizeIndex();
    if (size >= 0 && size < kAllSizesIndex) {
        chips.push_back({ChipKind::Size, "Size " + std::string(kSizeMenuTexts[static_cast<std::size_t>(size)]), {}});
    }
    for (const std::string& color : colorFilter()) chips.push_back({ChipKind::Color, colorDisplayName(color), color});
    if (maxPriceFilter()) chips.push_back({ChipKind::MaxPrice, "Up to " + model::moneyText(*maxPriceFilter()) + "/day", {}});
    if (maxDistanceFilter()) {
        chips.push_back({ChipKind::MaxDistance, "Within " + ceilingText(*maxDistanceFilter()) + " mi", {}});
    }
    const int order = sortIndex();
    if (order > kPriceLowToHigh && order < static_cast<int>(kSortMenuTexts.size())) {
        chips.push_back({ChipKind::Order, std::string(kSortMenuTexts[static_cast<std::size_t>(order)]), {}});
    }
    if (savedOnlyFilter()) chips.push_back({ChipKind::Saved, "Saved", {}});
    return chips;
}

void removeFilterChip(const FilterChip& chip) {
    switch (chip.kind) {
        // The row stays as it was, since the switch alone hides the chip.
        case ChipKind::Category: categoryFilterOn() = false; break;
        case ChipKind::Size: sizeIndex() = kAllSizesIndex; break;
        // Erases every equal entry, so a colour listed twice goes completely.
        case ChipKind::Color: std::erase(colorFilter(), chip.color); break;
        case ChipKind::MaxPrice: maxPriceFilter().reset(); break;
        case ChipKind::MaxDistance: maxDistanceFilter().reset(); break;
        case ChipKind::Order: sortIndex() = kPriceLowToHigh; break;
        case ChipKind::Saved: savedOnlyFilter() = false; break;
    }
}

}  // namespace browse
