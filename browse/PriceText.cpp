#include "browse/PriceText.h"

#include <cmath>
#include <cstdint>

#include "platform/foundation/NumberText.h"

namespace browse {
namespace {

// Whole values up to 2^53 are written as integers; beyond that a double no longer holds every
// whole number, and the platform's exponent form says so honestly.
constexpr double kLargestExactWhole = 9007199254740992.0;

}  // namespace

std::string dailyPriceText(double price) {
    if (std::isfinite(price) && std::trunc(price) == price && std::fabs(price) <= kLargestExactWhole) {
        return "$" + std::to_string(static_cast<std::int64_t>(price)) + "/day";
    }
    return "$" + platform::formatDouble(price) + "/day";
}

}  // namespace browse
