/*
 * Checks how the text ends before appending the unit, so a second pass adds nothing.
 */
#include "browse/DistanceText.h"

namespace browse {
namespace {

constexpr std::string_view kMilesSuffix = " mi";

}  // namespace

std::string withMilesSuffix(std::string_view distance) {
    std::string text(distance);
    if (!distance.ends_with(kMilesSuffix)) text += kMilesSuffix;
    return text;
}

}  // namespace browse
