#pragma once

// The loans that have ended, as each side's "history" keeps them, and what they came to.

#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"
#include "model/Today.h"

namespace model {

inline constexpr const char* kLentRole = "lent";
inline constexpr const char* kBorrowedRole = "borrowed";

// The record of the loan of `item` ending on `today`, for the side whose role it is. It began
// on the item's "from"; a loan from before that was kept began kLoanDays before its due date,
// and one without either on the day it ends.
LoanRecord endedLoanRecord(const Item& item, const char* role, std::int64_t other, Date today);

// The days a loan lasted: from its first day to its last, at least one.
int loanRecordDays(const LoanRecord& loan);
// Those days at its price, rounded to the cent (0 when too large to hold).
double loanRecordCost(const LoanRecord& loan);

struct HistoryTotals {
    int lent = 0;
    double earned = 0;
    int borrowed = 0;
    double spent = 0;

    bool operator==(const HistoryTotals&) const = default;
};
HistoryTotals totalsOf(const std::vector<LoanRecord>& history);

// "Lent 2 times, earned $30", "Borrowed once, spent $21".
std::string lentTotalText(const HistoryTotals& totals);
std::string borrowedTotalText(const HistoryTotals& totals);
// "Lent to Maya R., 16 Dec 2026 to 19 Dec 2026" (the other person's name as given).
std::string loanRecordLine(const LoanRecord& loan, const std::string& otherName);

}  // namespace model
