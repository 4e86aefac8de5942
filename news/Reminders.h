#pragma once

// The loans that need the person's attention: borrowed or lent, due within kReminderDays or
// overdue. The news tab's badge shows how many; the device's notifications tell each one.

#include <string>
#include <vector>

#include "model/Records.h"
#include "model/Today.h"
#include "platform/ui/UNUserNotificationCenter.h"

namespace news {

inline constexpr int kReminderDays = 2;

// The user's loans (the items they borrow, and their closet items that are out) whose due
// date is at most kReminderDays from `today`, overdue ones included. Loans without a usable
// due date are never counted, nor an item the user borrows and has said is back.
int loansDueSoon(const model::a_User& user, model::Date today);

// "Due in 2 days", "Due tomorrow", "Due today", "Overdue by 3 days".
std::string dueTitle(int daysLeft);

// A notification for each loan (no closing full stop: a name may end in one, "Maya R.") loansDueSoon counts, borrowed ones first (list order), then
// lent ones (closet order). `everyone` names the other person. The identifier names the loan
// (role, item and due date): the same loan keeps it from day to day, a new loan of the same
// item gets another.
std::vector<platform::UNNotificationRequest> dueReminders(const model::a_User& user,
                                                          const std::vector<model::a_User>& everyone,
                                                          model::Date today);

}  // namespace news
