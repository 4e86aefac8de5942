#pragma once

#include <optional>
#include <string_view>

namespace browse {

// The number a distance text starts with: the piece before the first space ("1.2 mi" ->
// 1.2, "2 mi" -> 2; a text without a space is read whole), read in plain decimal notation
// with "." as the decimal point whatever the locale. The piece has a value only when the
// number takes up all of it and it holds only ASCII characters and no white space: "1.2mi",
// "", "+1", "1,5" and "\t1" have none. A number too large for a double has none either.
// "inf" and "nan" read as such; the sort orders treat NaN as having no distance.
std::optional<double> distanceNumber(std::string_view distanceText);

}  // namespace browse
