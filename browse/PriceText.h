#pragma once

#include <string>

namespace browse {

// The daily price of a browse tile and of the item detail screen, from the catalogue's
// "price": a whole price as whole digits ("$12/day", "$-3/day"), any other as the closet
// screens write it ("$3.5/day", "$1e-05/day"), so one price reads the same everywhere.
std::string dailyPriceText(double price);

}  // namespace browse
