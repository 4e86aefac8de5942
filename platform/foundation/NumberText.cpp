#include "platform/foundation/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace platform {
namespace {

// 2^53: above it not every integer is a double, and the platform switches to exponent form.
constexpr double kLargestPlainMagnitude = 9007199254740992.0;
constexpr double kSmallestPlainMagnitude = 1e-4;

std::string shortestDigits(double value, std::chars_format format) {
    // The longest shortest form: sign, 17 digits, point, "e-308"; a fixed form of a value up
    // to 2^53 or down to 1e-4 is shorter still.
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    if (error != std::errc{}) return {};
    return std::string(buffer.data(), end);
}

// The C locale, so a decimal point is always "." whatever the process locale says.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string formatDouble(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    double magnitude = std::fabs(value);
    if (magnitude > kLargestPlainMagnitude ||
        (magnitude != 0.0 && magnitude < kSmallestPlainMagnitude)) {
        return shortestDigits(value, std::chars_format::scientific);
    }
    std::string text = shortestDigits(value, std::chars_format::fixed);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::optional<double> parseDouble(std::string_view text) {
    if (text.empty() || isSpace(text.front())) return std::nullopt;
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    locale_t locale = cLocale();
    if (locale == static_cast<locale_t>(0)) return std::nullopt;
    std::string terminated(text);
    char* end = nullptr;
    double value = strtod_l(terminated.c_str(), &end, locale);
    if (end != terminated.c_str() + terminated.size()) return std::nullopt;
    return value;
}

}  // namespace platform
