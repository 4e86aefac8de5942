/*
 * Turns the filter sheet's raw input into filter values and back again. A typed price is trimmed,
 * stripped of one leading dollar sign, checked for allowed characters and then parsed; it comes
 * back as a ceiling, as no ceiling, or with a sentence to show. Distances pass between miles and a
 * position in kDistanceChoiceMiles, and anything off that list means no ceiling. The functions
 * keep no state between calls.
 */
#include "browse/FilterInputs.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "model/LoanCost.h"

namespace browse {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

constexpr const char* kNotAPrice = "Enter a price in dollars, like 12 or 7.50.";
constexpr const char* kBelowZero = "A price cannot be below $0.";
constexpr const char* kTooLarge = "That price is too large.";

}  // namespace

PriceCeilingReading readPriceCeiling(std::string_view text) {
    std::string_view number = trimmed(text);
    if (number.empty()) return {};
    // A lone "$" leaves nothing and is refused below, while blank text has already returned as no
    // ceiling.
    if (number.front() == '$') number = trimmed(number.substr(1));
    // Plain decimals only: from_chars would also take "inf", "nan" and hexadecimal forms.
    if (number.empty() || number.find_first_not_of("0123456789.-+eE") != std::string_view::npos) {
        return {std::nullopt, kNotAPrice};
    }
    double value = 0;
    const char* end = number.data() + number.size();
    // from_chars takes a leading minus but no plus, so "+5" is parsed as "5".
    const std::string_view digits = number.front() == '+' ? number.substr(1) : number;
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    // An out-of-range result leaves value unset, so the text itself decides: "1e400" is too large,
    // "1e-400" becomes 0.
    if (error == std::errc::result_out_of_range) {
        if (digits.front() == '-') return {std::nullopt, kBelowZero};
        // Too small to hold, like 1e-400: as good as free.
        const bool tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
        return tiny ? PriceCeilingReading{0.0, {}} : PriceCeilingReading{std::nullopt, kTooLarge};
    }
    // The number must use up the whole text: "1-2" stops after the 1 and is refused.
    if (error != std::errc() || stop != end) return {std::nullopt, kNotAPrice};
    if (value < 0) return {std::nullopt, kBelowZero};
    if (!std::isfinite(value) || value > 1e15) return {std::nullopt, kTooLarge};
    return {value + 0.0, {}};  // -0 reads as 0
}

std::string ceilingText(double ceiling) {
    std::string text = model::moneyText(ceiling);
    return text.substr(1);  // without the "$"
}

std::string colorDisplayName(std::string_view color) {
    std::string name(color);
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

int distanceChoiceFor(std::optional<double> miles) {
    if (!miles) return kAnyDistanceChoice;
    for (std::size_t k = 0; k < kDistanceChoiceMiles.size(); ++k) {
        // Exact equality finds a ceiling that came from milesForDistanceChoice, since both read
        // the same array: 2 miles gives choice 1.
        if (kDistanceChoiceMiles[k] == *miles) return static_cast<int>(k);
    }
    return kAnyDistanceChoice;
}

std::optional<double> milesForDistanceChoice(int choice) {
    if (choice < 0 || static_cast<std::size_t>(choice) >= kDistanceChoiceMiles.size()) return std::nullopt;
    return kDistanceChoiceMiles[static_cast<std::size_t>(choice)];
}

}  // namespace browse
