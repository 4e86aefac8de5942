// The news tab's badge: how many loans, borrowed or lent, are due within two days or overdue,
// counted again when the tabs show after a change.

#include "ScreenTestSupport.h"

#include "../app/ScopedToday.h"
#include "news/Reminders.h"
#include "platform/ui/UILabel.h"
#include "shell/MainViewController.h"

namespace screentest {
namespace {

using apptest::ScopedToday;

model::Item dueOn(std::int64_t id, const char* due, bool out = true) {
    model::Item item;
    item.item_id = id;
    item.borrowed = out;
    item.due = due;
    return item;
}

TEST(LoansDueSoon, CountBorrowedAndLentLoansWithinTwoDaysOrOverdue) {
    const model::Date today = *model::parseIsoDate("2026-12-16");
    struct Case {
        const char* due;
        bool counted;
    } cases[] = {
        {"2026-12-10", true},   // overdue by 6 days
        {"2026-12-15", true},   // overdue by 1 day
        {"2026-12-16", true},   // due today
        {"2026-12-17", true},   // due tomorrow
        {"2026-12-18", true},   // in two days
        {"2026-12-19", false},  // in three days
        {"2026-12-26", false},
        {"soon", false},        // not a date: never counted
    };
    for (const Case& c : cases) {
        model::a_User borrower;
        borrower.borrowed = {dueOn(1, c.due)};
        EXPECT_EQ(news::loansDueSoon(borrower, today), c.counted ? 1 : 0) << "borrowed, due " << c.due;
        model::a_User owner;
        owner.closet = {dueOn(1, c.due), dueOn(2, c.due, false)};  // an item at home never counts
        EXPECT_EQ(news::loansDueSoon(owner, today), c.counted ? 1 : 0) << "lent, due " << c.due;
    }
    model::a_User both;
    both.borrowed = {dueOn(1, "2026-12-17"), dueOn(2, "2026-12-30"), model::Item{}};
    both.closet = {dueOn(3, "2026-12-12")};
    EXPECT_EQ(news::loansDueSoon(both, today), 2);
}

class ReminderBadgeTest : public ScreenTest {
protected:
    platform::UILabel* badge() { return tabs() ? tabs()->newsBadge : nullptr; }
    std::string badgeText() { return badge() && !badge()->isHidden() ? badge()->text() : "(hidden)"; }
};

// Wren (123) borrows Maya's shirt, due on the 19th, and lends a coat to Bea, due on the 26th.
TEST_F(ReminderBadgeTest, TheBadgeCountsLoansDueSoonOnTheDayTheAppLivesIn) {
    json shirt = item(1, "Red flannel shirt", 101, "shirt_red_plaid", "L", 7, "shirt", "0.6 mi", 123);
    shirt["due"] = "2026-12-19";
    json coat = item(5, "Wool coat", 123, "coat", "M", 7, "jacket", "0.3 mi", 9);
    coat["due"] = "2026-12-26";
    useDocument(json::array({user(101, "Maya R.", "profile_maya", json::array({shirt})),
                             user(123, "Wren", "profile_wren", json::array({coat}), json::array({shirt})),
                             user(9, "Bea", "profile_bea", json::array(), json::array({coat}))}));
    struct Case {
        const char* today;
        const char* badge;
    } cases[] = {
        {"2026-12-10", "(hidden)"},
        {"2026-12-17", "1"},  // the shirt in two days
        {"2026-12-18", "1"},  // the shirt tomorrow
        {"2026-12-20", "1"},  // the shirt a day late
        {"2026-12-24", "2"},  // the shirt late, the coat in two days
    };
    for (const Case& c : cases) {
        ScopedToday today(c.today);
        bootIntoTabs();
        EXPECT_EQ(badgeText(), c.badge) << c.today;
    }

    // The owner takes the coat back: one fewer.
    ScopedToday today("2026-12-24");
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 0));
    tapAction("markReturnedButton");
    expectOk(app().tapBackButton());
    EXPECT_EQ(badgeText(), "1");
}

}  // namespace
}  // namespace screentest
