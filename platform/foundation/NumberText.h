#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A double written the way the platform prints one: the shortest digits that read back as
// the same value, ".0" after a whole value (12 -> "12.0"), exponent form with at least two
// exponent digits for magnitudes above 2^53 or below 1e-4 ("1e+16", "1e-05"), and "inf",
// "-inf", "nan", "-0.0".
std::string formatDouble(double value);

// Reads a double from text the way the platform's Double(text) does: an optional sign,
// decimal or hexadecimal digits with an optional exponent, or "inf"/"infinity"/"nan" in any
// case. The whole text must be the number: no leading or trailing spaces, no extra
// characters. A value too large for a double reads as infinity. Nothing for anything else.
std::optional<double> parseDouble(std::string_view text);

}  // namespace platform
