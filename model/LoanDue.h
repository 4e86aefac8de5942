#pragma once

// When a loan ends: a borrow made in the app is due back the chosen number of days (kLoanDays
// unless the borrower chose another, kShortestLoanDays to kLongestLoanDays) after the day it was
// made; the item and the borrower's copy carry that day as "due" and the day it was made as
// "from".

#include <optional>
#include <string>

#include "model/Records.h"
#include "model/Today.h"

namespace model {

inline constexpr int kLoanDays = 10;
inline constexpr int kShortestLoanDays = 1;
inline constexpr int kLongestLoanDays = 30;

// A due date further than this from today is taken for a fault in the document, not a loan.
inline constexpr int kPlausibleDueDays = 366;

// The "due" text of a loan of `days` days made on `day`.
std::string dueDateForLoanMadeOn(Date day, int days = kLoanDays);

// The length in days of the item's loan, from its "from" to its "due": nothing when either is
// missing or not a date, or the two do not make a length a borrow could have chosen. Loans
// from before lengths could be chosen carry no "from".
std::optional<int> loanDaysOf(const Item& item);

// Days from `today` to the item's due date: 0 on the day itself, negative once overdue.
// Nothing when the item is not borrowed, has no "due", its "due" is not a date, or the date is
// more than kPlausibleDueDays away; screens then show their fixed texts.
std::optional<int> daysUntilDue(const Item& item, Date today);

// "5 Jan 2027": a due date as the screens write it.
std::string readableDateText(Date date);

// "1 day", "0 days", "7 days": a count of days as the screens write it.
std::string daysText(int days);

}  // namespace model
