#include "browse/PriceText.h"

namespace browse {

std::string dailyPriceText(std::int64_t wholePrice) {
    return "$" + std::to_string(wholePrice) + "/day";
}

}  // namespace browse
