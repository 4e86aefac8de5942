#pragma once

#include <cstdint>
#include <string>

namespace browse {

// The daily price of a browse tile and of the item detail screen, from the catalogue's
// integer view of "price": "$12/day", "$-3/day".
std::string dailyPriceText(std::int64_t wholePrice);

}  // namespace browse
