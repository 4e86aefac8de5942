// The notifications of the loans that are due: what the app gives the device (one per loan the
// badge counts, worded for a person), the news screen's "Remind me" control through each
// answer a device can give, and a loan that becomes due when the day turns.

#include "ScreenTestSupport.h"

#include <nlohmann/json.hpp>

#include "../app/ScopedToday.h"
#include "host/RenderTree.h"
#include "news/Reminders.h"
#include "platform/ui/UNUserNotificationCenter.h"
#include "shell/MainViewController.h"

namespace platform {
void PrintTo(const UNNotificationRequest& request, std::ostream* out) {
    *out << "{" << request.identifier << " | " << request.title << " | " << request.body << "}";
}
}  // namespace platform

namespace screentest {
namespace {

using apptest::ScopedToday;
using platform::UNAuthorizationStatus;
using platform::UNNotificationRequest;

model::Item loan(std::int64_t id, const char* name, std::int64_t owner, std::int64_t borrower, const char* due) {
    model::Item item;
    item.item_id = id;
    item.name = name;
    item.owner = owner;
    item.borrowed = true;
    item.borrowed_by = borrower;
    item.due = due;
    return item;
}

TEST(DueReminders, OnePerLoanDueSoonWordedForThePerson) {
    const model::Date today = *model::parseIsoDate("2026-12-16");
    model::a_User wren;
    wren.user_ID = 123;
    wren.borrowed = {loan(1, "Red shirt", 101, 123, "2026-12-17"), loan(2, "Far coat", 101, 123, "2026-12-30"),
                     loan(3, "Lost scarf", 555, 123, "2026-12-13"), loan(4, "No date", 101, 123, "soon")};
    model::Item atHome = loan(6, "Boots", 123, 0, "2026-12-16");
    atHome.borrowed = false;  // a due date left on an item at home is no loan
    wren.closet = {loan(5, "Wool coat", 123, 9, "2026-12-16"), atHome, loan(7, "Hat", 123, 77, "2026-12-18")};
    model::a_User maya;
    maya.user_ID = 101;
    maya.owner = "Maya R.";
    model::a_User bea;
    bea.user_ID = 9;
    bea.owner = "Bea";
    const std::vector<model::a_User> everyone = {maya, wren, bea};

    const std::vector<UNNotificationRequest> expected = {
        {"borrowed:1:2026-12-17", "Due tomorrow", "Return \"Red shirt\" to Maya R."},
        // The owner is nobody the document knows: the sentence goes without a name.
        {"borrowed:3:2026-12-13", "Overdue by 3 days", "Return \"Lost scarf\""},
        {"lent:5:2026-12-16", "Due today", "\"Wool coat\" comes back from Bea"},
        {"lent:7:2026-12-18", "Due in 2 days", "\"Hat\" comes back"},
    };
    EXPECT_EQ(news::dueReminders(wren, everyone, today), expected);
    EXPECT_EQ(news::loansDueSoon(wren, today), static_cast<int>(expected.size()));
    EXPECT_EQ(news::dueTitle(-1), "Overdue by 1 day");
}

class ReminderNotificationsTest : public ScreenTest {
protected:
    // Wren (123) borrows Maya's shirt, due on the 19th, and lends a coat to Bea, due on the 26th.
    void useLoans() {
        json shirt = item(1, "Red flannel shirt", 101, "shirt_red_plaid", "L", 7, "shirt", "0.6 mi", 123);
        shirt["due"] = "2026-12-19";
        json coat = item(5, "Wool coat", 123, "coat", "M", 7, "jacket", "0.3 mi", 9);
        coat["due"] = "2026-12-26";
        useDocument(json::array({user(101, "Maya R.", "profile_maya", json::array({shirt})),
                                 user(123, "Wren", "profile_wren", json::array({coat}), json::array({shirt})),
                                 user(9, "Bea", "profile_bea", json::array(), json::array({coat}))}));
    }
    std::vector<std::string> pendingTitles() {
        std::vector<std::string> titles;
        for (const auto& request : app().render().notifications.pending) titles.push_back(request.title);
        return titles;
    }
    std::string alertTitle() {
        const auto tree = app().render();
        return tree.alert ? tree.alert->title : "(no alert)";
    }
};

// What the page reads: the loans due, and a request to ask that only a tap makes.
TEST_F(ReminderNotificationsTest, TheScreenCarriesTheDueLoansAndAsksOnlyAfterTheTap) {
    useLoans();
    ScopedToday today("2026-12-24");
    bootIntoTabs();
    auto page = nlohmann::json::parse(host::toJson(app().render()));
    ASSERT_TRUE(page.contains("notifications")) << page.dump().substr(0, 300);
    EXPECT_FALSE(page["notifications"].contains("asking"));
    EXPECT_FALSE(page["notifications"].contains("permission")) << "nothing known yet";
    EXPECT_EQ(page["notifications"]["pending"],
              nlohmann::json::parse(R"([{"id":"borrowed:1:2026-12-19","title":"Overdue by 5 days",
                                          "body":"Return \"Red flannel shirt\" to Maya R."},
                                         {"id":"lent:5:2026-12-26","title":"Due in 2 days",
                                          "body":"\"Wool coat\" comes back from Bea"}])"));

    pressTab(2);
    EXPECT_EQ(textOn("remindButton"), "Remind me");
    EXPECT_FALSE(app().render().notifications.asking) << "nothing asks before the tap";
    tapAction("pressedRemindMe");
    page = nlohmann::json::parse(host::toJson(app().render()));
    EXPECT_EQ(page["notifications"]["asking"], true);
    EXPECT_EQ(textOn("remindButton"), "Asking…");

    expectOk(app().answerNotificationPermission(UNAuthorizationStatus::authorized));
    EXPECT_FALSE(app().render().notifications.asking);
    EXPECT_EQ(alertTitle(), "Reminders are on");
    page = nlohmann::json::parse(host::toJson(app().render()));
    EXPECT_EQ(page["notifications"]["permission"], "granted") << "the page compares its own word with it";
    EXPECT_FALSE(page["notifications"].contains("asking"));
    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(textOn("remindButton"), "Reminders on");
    // Once on, a tap only says so: the device is not asked again.
    tapAction("pressedRemindMe");
    EXPECT_FALSE(app().render().notifications.asking);
    EXPECT_EQ(alertTitle(), "Reminders are on");
}

// Every answer the device can give leaves the control saying where things stand.
TEST_F(ReminderNotificationsTest, EachAnswerIsToldInWords) {
    struct Case {
        UNAuthorizationStatus answer;
        const char* title;
        const char* alert;
    } cases[] = {
        {UNAuthorizationStatus::denied, "Blocked", "Notifications are blocked"},
        {UNAuthorizationStatus::unsupported, "Not available", "No notifications here"},
        // The person closed the browser's question: back as it was, nothing to tell.
        {UNAuthorizationStatus::notDetermined, "Remind me", "(no alert)"},
    };
    useLoans();
    ScopedToday today("2026-12-24");
    for (const Case& c : cases) {
        bootIntoTabs();
        pressTab(2);
        tapAction("pressedRemindMe");
        expectOk(app().answerNotificationPermission(c.answer));
        EXPECT_EQ(alertTitle(), c.alert) << c.title;
        if (app().render().alert) expectOk(app().tapAlertAction("Ok"));
        EXPECT_EQ(textOn("remindButton"), c.title);
        EXPECT_FALSE(app().render().notifications.asking) << c.title;
        EXPECT_EQ(app().render().notifications.status, c.answer) << c.title;
    }
    // Blocked, then allowed in the browser's settings: the next tap asks again and is heard.
    tapAction("pressedRemindMe");
    expectOk(app().answerNotificationPermission(UNAuthorizationStatus::denied));
    expectOk(app().tapAlertAction("Ok"));
    tapAction("pressedRemindMe");
    EXPECT_TRUE(app().render().notifications.asking);
    expectOk(app().answerNotificationPermission(UNAuthorizationStatus::authorized));
    EXPECT_EQ(alertTitle(), "Reminders are on");
}

// A browser that allowed them on an earlier visit says so unasked: the control shows it, and
// no alert jumps up at the person.
TEST_F(ReminderNotificationsTest, AnEarlierAllowIsShownWithoutAsking) {
    useLoans();
    ScopedToday today("2026-12-24");
    bootIntoTabs();
    pressTab(2);
    expectOk(app().answerNotificationPermission(UNAuthorizationStatus::authorized));
    EXPECT_EQ(textOn("remindButton"), "Reminders on");
    EXPECT_EQ(alertTitle(), "(no alert)");
}

// Nothing is due on the 10th; the shirt (due the 19th) becomes due when the 17th begins, with
// nobody touching the app.
TEST_F(ReminderNotificationsTest, ALoanThatBecomesDueWithTheCalendarIsToldWithinAMinute) {
    useLoans();
    ScopedToday today("2026-12-10");
    bootIntoTabs();
    EXPECT_EQ(pendingTitles(), std::vector<std::string>{});
    today.set("2026-12-17");
    app().advance(shell::MainViewController::kDayWatchSeconds);
    EXPECT_EQ(pendingTitles(), std::vector<std::string>{"Due in 2 days"});
    ASSERT_NE(tabs()->newsBadge, nullptr);
    EXPECT_EQ(tabs()->newsBadge->text(), "1");
}

}  // namespace
}  // namespace screentest
