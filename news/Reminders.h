#pragma once

// The loans that need the person's attention: borrowed or lent, due within kReminderDays or
// overdue. The news tab's badge shows how many.

#include "model/Records.h"
#include "model/Today.h"

namespace news {

inline constexpr int kReminderDays = 2;

// The user's loans (the items they borrow, and their closet items that are out) whose due
// date is at most kReminderDays from `today`, overdue ones included. Loans without a usable
// due date are never counted.
int loansDueSoon(const model::a_User& user, model::Date today);

}  // namespace news
