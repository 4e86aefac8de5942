/*
 * Clamps the asked days to the model's range first, then derives both texts and the two flags from
 * the clamped value, so they agree with each other.
 */
#include "browse/LoanChoice.h"

#include <algorithm>

#include "model/LoanCost.h"
#include "model/LoanDue.h"

namespace browse {

LoanChoice loanChoiceFor(int days, std::optional<double> pricePerDay) {
    LoanChoice choice;
    choice.days = std::clamp(days, model::kShortestLoanDays, model::kLongestLoanDays);
    choice.daysText = model::daysText(choice.days);
    choice.costText = model::loanCostText(choice.days, pricePerDay);
    choice.canShorten = choice.days > model::kShortestLoanDays;
    choice.canLengthen = choice.days < model::kLongestLoanDays;
    return choice;
}

}  // namespace browse
