#pragma once

// The loan length chosen beside "Borrow" on the item detail screen, and what the screen says
// of it: the days ("3 days") and what they cost ("3 days × $5/day = $15").

#include <optional>
#include <string>

namespace browse {

struct LoanChoice {
    int days = 0;            // held to model::kShortestLoanDays .. model::kLongestLoanDays
    std::string daysText;    // "3 days", "1 day"
    std::string costText;    // model::loanCostText
    bool canShorten = false;  // above the shortest loan
    bool canLengthen = false;  // below the longest loan

    bool operator==(const LoanChoice&) const = default;
};

// `days` held to the range, at the item's "price" (nothing when it has none).
LoanChoice loanChoiceFor(int days, std::optional<double> pricePerDay);

}  // namespace browse
