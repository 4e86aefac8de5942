/*
 * Builds the record of a loan as it ends, and turns kept records into day counts, costs, totals
 * and display lines. Nothing is cached: totalsOf prices each record through loanRecordCost, which
 * takes its days from loanRecordDays, so a record's two dates and price decide what it adds.
 */
#include "model/LoanHistory.h"

#include <algorithm>
#include <chrono>

#include "model/LoanCost.h"
#include "model/LoanDue.h"

namespace model {

LoanRecord endedLoanRecord(const Item& item, const char* role, std::int64_t other, Date today) {
    LoanRecord loan;
    loan.item_id = item.item_id;
    loan.name = item.name;
    loan.role = role;
    loan.other = other;
    loan.price = item.price;
    loan.to = isoDateText(today);
    std::optional<Date> from = item.from ? parseIsoDate(*item.from) : std::nullopt;
    if (!from && item.due) {
        if (std::optional<Date> due = parseIsoDate(*item.due)) {
            // Steps back the default length, so a due date of 15 Jan gives a start of 5 Jan.
            from = Date{std::chrono::sys_days{*due} - std::chrono::days{kLoanDays}};
        }
    }
    // A loan cannot end before it began: a begin date after today (a clock put back, an odd
    // document) counts as today.
    if (!from || daysBetween(*from, today) < 0) from = today;
    loan.from = isoDateText(*from);
    return loan;
}

int loanRecordDays(const LoanRecord& loan) {
    const std::optional<Date> from = parseIsoDate(loan.from);
    const std::optional<Date> to = parseIsoDate(loan.to);
    // A record with an unreadable date still counts, at the price of one day.
    if (!from || !to) return 1;
    // A loan that ends on the day it began costs one day, not zero.
    return std::max(1, daysBetween(*from, *to));
}

double loanRecordCost(const LoanRecord& loan) {
    return loanTotal(loanRecordDays(loan), loan.price).value_or(0);
}

// A record whose role is neither of the two adds to no count and no sum.
HistoryTotals totalsOf(const std::vector<LoanRecord>& history) {
    HistoryTotals totals;
    for (const LoanRecord& loan : history) {
        if (loan.role == kLentRole) {
            ++totals.lent;
            totals.earned += loanRecordCost(loan);
        } else if (loan.role == kBorrowedRole) {
            ++totals.borrowed;
            totals.spent += loanRecordCost(loan);
        }
    }
    return totals;
}

namespace {

std::string times(int count) {
    if (count == 1) return "once";
    return std::to_string(count) + " times";
}

std::string dayText(const std::string& iso) {
    const std::optional<Date> day = parseIsoDate(iso);
    // A text that is not a date is shown as it stands.
    return day ? readableDateText(*day) : iso;
}

}  // namespace

std::string lentTotalText(const HistoryTotals& totals) {
    if (totals.lent == 0) return "Lent nothing yet";
    return "Lent " + times(totals.lent) + ", earned " + moneyText(totals.earned);
}

std::string borrowedTotalText(const HistoryTotals& totals) {
    if (totals.borrowed == 0) return "Borrowed nothing yet";
    return "Borrowed " + times(totals.borrowed) + ", spent " + moneyText(totals.spent);
}

std::string loanRecordLine(const LoanRecord& loan, const std::string& otherName) {
    // Any role but kLentRole gets the borrower's wording.
    const std::string who = loan.role == kLentRole ? "Lent to " : "Borrowed from ";
    return who + otherName + ", " + dayText(loan.from) + " to " + dayText(loan.to);
}

}  // namespace model
