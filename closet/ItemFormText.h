#pragma once

#include <string>

namespace closet {

// A stored daily price as the form's Price field shows it for changing: the shortest digits
// that read back as the price, without the ".0" of a whole value ("5", "12.5"), so that the
// form reads back the same price when it is saved unchanged.
std::string priceFieldText(double price);

}  // namespace closet
