#include "model/LoanCost.h"

#include <cmath>
#include <cstdint>

#include "model/LoanDue.h"
#include "platform/foundation/NumberText.h"

namespace model {
namespace {

// Whole values up to 2^53 are written as integers; beyond that a double no longer holds every
// whole number, and the platform's exponent form says so honestly.
constexpr double kLargestExactWhole = 9007199254740992.0;

}  // namespace

std::string moneyText(double amount) {
    if (std::isfinite(amount) && std::trunc(amount) == amount && std::fabs(amount) <= kLargestExactWhole) {
        return "$" + std::to_string(static_cast<std::int64_t>(amount));
    }
    return "$" + platform::formatDouble(amount);
}

std::optional<double> loanTotal(int days, double pricePerDay) {
    const double total = pricePerDay * days;
    if (!std::isfinite(total)) return std::nullopt;
    // Beyond a cent's resolution rounding to cents changes nothing but could overflow.
    if (std::fabs(total) >= kLargestExactWhole / 100) return total;
    return std::round(total * 100) / 100;
}

std::string loanCostText(int days, std::optional<double> pricePerDay) {
    if (!pricePerDay || !std::isfinite(*pricePerDay)) return kNoPriceCostText;
    const std::optional<double> total = loanTotal(days, *pricePerDay);
    if (!total) return kTooLargeCostText;
    return daysText(days) + " × " + moneyText(*pricePerDay) + "/day = " + moneyText(*total);
}

}  // namespace model
