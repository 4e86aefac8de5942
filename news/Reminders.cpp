#include "news/Reminders.h"

#include "model/LoanDue.h"

namespace news {

int loansDueSoon(const model::a_User& user, model::Date today) {
    int count = 0;
    auto dueSoon = [&](const model::Item& item) {
        const std::optional<int> days = model::daysUntilDue(item, today);
        return days && *days <= kReminderDays;
    };
    for (const model::Item& item : user.borrowed) count += dueSoon(item);
    for (const model::Item& item : user.closet) count += item.borrowed && dueSoon(item);
    return count;
}

}  // namespace news
