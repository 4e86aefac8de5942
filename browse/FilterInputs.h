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

// A ceiling as the sheet's field and the chips write it: "12", "7.5".
std::string ceilingText(double ceiling);

// A colour as a choice or chip names it: "Red" for "red".
std::string colorDisplayName(std::string_view color);

// The miles the sheet's distance choices stand for, in order ("1 mi", "2 mi", "5 mi" under
// "Within"); the last choice, "any", stands for no ceiling.
inline constexpr std::array<double, 3> kDistanceChoiceMiles = {1, 2, 5};
inline constexpr int kAnyDistanceChoice = 3;

// The choice that stands for a ceiling (the "any" choice for none or a distance that is not
// one of the choices' own).
int distanceChoiceFor(std::optional<double> miles);
std::optional<double> milesForDistanceChoice(int choice);

}  // namespace browse
