/*
 * Converts between loan lengths and calendar dates, reading an item's dates from their ISO texts.
 * Both item readers give nothing for a missing or unreadable date and then check the day count
 * against a range.
 */
#include "model/LoanDue.h"

#include <chrono>
#include <cstdlib>

namespace model {

std::string dueDateForLoanMadeOn(Date day, int days) {
    // Adding on sys_days carries over month ends: 25 Jan plus 10 days is 4 Feb.
    return isoDateText(Date{std::chrono::sys_days{day} + std::chrono::days{days}});
}

std::optional<int> loanDaysOf(const Item& item) {
    if (!item.from || !item.due) return std::nullopt;
    const std::optional<Date> from = parseIsoDate(*item.from);
    const std::optional<Date> due = parseIsoDate(*item.due);
    if (!from || !due) return std::nullopt;
    const int days = daysBetween(*from, *due);
    // A due date on the day of "from" gives 0, below the shortest loan, and one before it a
    // negative count.
    if (days < kShortestLoanDays || days > kLongestLoanDays) return std::nullopt;
    return days;
}

std::optional<int> daysUntilDue(const Item& item, Date today) {
    if (!item.borrowed || !item.due) return std::nullopt;
    const std::optional<Date> due = parseIsoDate(*item.due);
    if (!due) return std::nullopt;
    const int days = daysBetween(today, *due);
    if (std::abs(days) > kPlausibleDueDays) return std::nullopt;
    return days;
}

std::string readableDateText(Date date) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const unsigned month = static_cast<unsigned>(date.month());
    // Must come before the lookup: month 0 would index kMonths out of bounds.
    if (!date.ok()) return isoDateText(date);
    return std::to_string(static_cast<unsigned>(date.day())) + " " + kMonths[month - 1] + " " +
           std::to_string(static_cast<int>(date.year()));
}

std::string daysText(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

}  // namespace model
