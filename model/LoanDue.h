#pragma once

// When a loan ends: a borrow made in the app is due back kLoanDays after the day it was made,
// and the item and the borrower's copy carry that day as "due".

#include <optional>
#include <string>

#include "model/Records.h"
#include "model/Today.h"

namespace model {

inline constexpr int kLoanDays = 10;

// A due date further than this from today is taken for a fault in the document, not a loan.
inline constexpr int kPlausibleDueDays = 366;

// The "due" text of a loan made on `day`.
std::string dueDateForLoanMadeOn(Date day);

// Days from `today` to the item's due date: 0 on the day itself, negative once overdue.
// Nothing when the item is not borrowed, has no "due", its "due" is not a date, or the date is
// more than kPlausibleDueDays away; screens then show their fixed texts.
std::optional<int> daysUntilDue(const Item& item, Date today);

// "1 day", "0 days", "7 days": a count of days as the screens write it.
std::string daysText(int days);

}  // namespace model
