#pragma once

// What a person types or picks for the filters sheet, read into the engine's filters
// (BrowseState.h), with a sentence for anything that cannot be one.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace browse {

// The highest price per day as typed: "12", "7.50", "$12", surrounding spaces allowed. An empty
// text is no ceiling. Anything else, a negative price, or one too large to hold, gives the
// sentence to show instead of a value.
struct PriceCeilingReading {
    std::optional<double> ceiling;
    std::string problem;  // empty when the text was read

    bool ok() const { return problem.empty(); }
};
PriceCeilingReading readPriceCeiling(std::string_view text);

// The text the sheet's field shows for a ceiling: "12", "7.5".
std::string priceCeilingText(double ceiling);

// The sheet's distance choices, in order, and the miles each stands for (none: any distance).
inline constexpr std::array<std::string_view, 4> kDistanceChoices = {"within 1 mi", "2 mi", "5 mi", "any"};
inline constexpr std::array<double, 3> kDistanceChoiceMiles = {1, 2, 5};
inline constexpr int kAnyDistanceChoice = 3;

// The choice that stands for a ceiling (the "any" choice for none or a distance that is not
// one of the choices' own).
int distanceChoiceFor(std::optional<double> miles);
std::optional<double> milesForDistanceChoice(int choice);

}  // namespace browse
