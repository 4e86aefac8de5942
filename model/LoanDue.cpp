/*
 * Turns the day of a loan into the due text a record carries, and reads that text back as days
 * left.
 */
#include "model/LoanDue.h"

#include <chrono>
#include <cstdlib>

namespace model {

std::string dueDateForLoanMadeOn(Date day) {
    // Adding on sys_days carries over month and year ends: 2026-12-26 becomes 2027-01-05.
    return isoDateText(Date{std::chrono::sys_days{day} + std::chrono::days{kLoanDays}});
}

std::optional<int> daysUntilDue(const Item& item, Date today) {
    if (!item.borrowed || !item.due) return std::nullopt;
    const std::optional<Date> due = parseIsoDate(*item.due);
    if (!due) return std::nullopt;
    const int days = daysBetween(today, *due);
    if (std::abs(days) > kPlausibleDueDays) return std::nullopt;
    return days;
}

std::string daysText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

}  // namespace model
