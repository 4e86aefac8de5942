/*
 * Cuts the text at its first space, screens the piece byte by byte, then has from_chars parse it.
 */
#include "browse/DistanceNumber.h"

#include <charconv>
#include <system_error>

namespace browse {
namespace {

bool isAsciiWithoutWhiteSpace(std::string_view piece) {
    for (char c : piece) {
        // Where char is signed, bytes from 0x80 up are negative and would slip past the test
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) return false;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') return false;
    }
    return true;
}

}  // namespace

std::optional<double> distanceNumber(std::string_view distanceText) {
    std::string_view piece = distanceText.substr(0, distanceText.find(' '));
    if (piece.empty() || !isAsciiWithoutWhiteSpace(piece)) return std::nullopt;
    double value = 0.0;
    // from_chars never looks at the locale.
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // For "1.2mi" the parse succeeds but end stops at "m".
    if (error != std::errc{} || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace browse
