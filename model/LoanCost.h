#pragma once

// What a loan costs, as the screens write it: "3 days × $5/day = $15". One rule for every
// amount: a whole amount as whole digits ("$15"), any other as the platform writes a double
// ("$7.5"), so a price reads the same on the browse grid, the detail screens and the totals.

#include <optional>
#include <string>

namespace model {

// "$15", "$-3", "$7.5", "$1e+20".
std::string moneyText(double amount);

// The total of a loan of `days` days at `pricePerDay`, rounded to the cent so that 3 × 0.1
// reads "$0.3". Nothing when the total is not a finite number (a price near the largest a
// double holds).
std::optional<double> loanTotal(int days, double pricePerDay);

// "3 days × $5/day = $15", "1 day × $7.5/day = $7.5". Without a price, or with a total too
// large to write, a sentence that says so instead.
std::string loanCostText(int days, std::optional<double> pricePerDay);

inline constexpr const char* kNoPriceCostText = "This item has no price, so its total is not known.";
inline constexpr const char* kTooLargeCostText = "The total is too large to show.";

}  // namespace model
