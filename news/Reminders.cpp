/*
 * Picks out a user's loans that are near their due date or past it, from the borrowed list and
 * from the closet, and either counts them or words a notification for each. Both results rest on
 * the same tests, written out once in the counting loops and once in the listing loops, so a
 * condition changed in one place must change in the other or the count and the list disagree.
 * Nothing is kept between calls.
 */
#include "news/Reminders.h"

#include <optional>

#include "model/LoanDue.h"

namespace news {
namespace {

std::optional<int> daysLeftIfSoon(const model::Item& item, model::Date today) {
    const std::optional<int> days = model::daysUntilDue(item, today);
    // There is no lower bound, so overdue loans pass: with kReminderDays at 2, -3 and 2 are kept
    // and 3 is dropped.
    if (days && *days <= kReminderDays) return days;
    return std::nullopt;
}

// A borrowed item its borrower has said is back: nothing is left for them to return, while the
// owner, who has yet to confirm it, still hears of the loan.
bool saidToBeBack(const model::Item& item) { return item.return_claimed.value_or(false); }

// The last user with this id, as the feed names people; "" when nobody matches.
std::string nameOf(std::int64_t userId, const std::vector<model::a_User>& everyone) {
    std::string name;
    for (const auto& user : everyone) {
        if (user.user_ID == userId) name = user.owner;
    }
    return name;
}

std::string loanIdentifier(const char* role, const model::Item& item) {
    return std::string(role) + ":" + std::to_string(item.item_id) + ":" + item.due.value_or("");
}

}  // namespace

int loansDueSoon(const model::a_User& user, model::Date today) {
    int count = 0;
    // The optional is tested for holding a value, not for being non-zero, so a loan with 0 days
    // left still adds one.
    for (const model::Item& item : user.borrowed) count += !saidToBeBack(item) && daysLeftIfSoon(item, today);
    for (const model::Item& item : user.closet) count += item.borrowed && daysLeftIfSoon(item, today);
    return count;
}

std::string dueTitle(int daysLeft) {
    // The sign is dropped because the word carries it: -3 is passed on as 3.
    if (daysLeft < 0) return "Overdue by " + model::daysText(-daysLeft);
    if (daysLeft == 0) return "Due today";
    if (daysLeft == 1) return "Due tomorrow";
    return "Due in " + model::daysText(daysLeft);
}

std::vector<platform::UNNotificationRequest> dueReminders(const model::a_User& user,
                                                          const std::vector<model::a_User>& everyone,
                                                          model::Date today) {
    std::vector<platform::UNNotificationRequest> reminders;
    for (const model::Item& item : user.borrowed) {
        if (saidToBeBack(item)) continue;
        const auto days = daysLeftIfSoon(item, today);
        if (!days) continue;
        const std::string owner = nameOf(item.owner, everyone);
        reminders.push_back({loanIdentifier("borrowed", item), dueTitle(*days),
                             "Return \"" + item.name + "\"" + (owner.empty() ? "" : " to " + owner)});
    }
    for (const model::Item& item : user.closet) {
        if (!item.borrowed) continue;
        const auto days = daysLeftIfSoon(item, today);
        if (!days) continue;
        const std::string borrower = nameOf(item.borrowed_by, everyone);
        reminders.push_back({loanIdentifier("lent", item), dueTitle(*days),
                             "\"" + item.name + "\" comes back" + (borrower.empty() ? "" : " from " + borrower)});
    }
    return reminders;
}

}  // namespace news
