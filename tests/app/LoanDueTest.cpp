// Due dates: the date rules, the "due" key through the codec, and the texts every screen makes
// of the days left.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AppTestFixture.h"
#include "ScopedToday.h"
#include "closet/DueTexts.h"
#include "model/LoanDue.h"
#include "model/Today.h"
#include "model/UserCodec.h"
#include "news/NewsFeed.h"

namespace {

using apptest::makeItem;
using apptest::makeUser;

// value() throws when the text is not a real day, so a mistyped date in a test stops that test
// instead of giving a wrong count.
model::Date date(const char* text) { return model::parseIsoDate(text).value(); }

TEST(IsoDate, ReadsOnlyRealDaysWrittenYYYYMMDD) {
    // The accepted texts sit at the limits: the first and last four-digit years, and 29 February
    // in 2028, a leap year. Writing the parsed date back must give the same text, which shows that
    // year, month and day each landed in their own place.
    for (const char* text : {"2026-12-26", "2028-02-29", "0001-01-01", "9999-12-31"}) {
        auto parsed = model::parseIsoDate(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_EQ(model::isoDateText(*parsed), text);
    }
    // Each text breaks the form or the calendar: 2026 has no 29 February, month and day need two
    // digits, and blanks or a time around a good date are refused. "+026-12-26" has the right
    // length and dashes, so a length check alone would let its sign through.
    for (const char* text : {"", "soon", "2026-12-32", "2026-02-29", "2026-13-01", "2026-00-10",
                             "0000-01-01", "2026-1-05", "26-12-26", "2026/12/26", " 2026-12-26",
                             "2026-12-26 ", "2026-12-26T00:00", "+026-12-26", "2026-12-2x"}) {
        EXPECT_FALSE(model::parseIsoDate(text).has_value()) << '"' << text << '"';
    }
}

TEST(IsoDate, ALoanIsDueTenDaysLaterAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(model::dueDateForLoanMadeOn(date("2026-12-16")), "2026-12-26");
    // 25 + 10 = 35, and December has 31 days, so the loan ends on 4 January of the next year.
    EXPECT_EQ(model::dueDateForLoanMadeOn(date("2026-12-25")), "2027-01-04");
    // The same start day in two years shows the leap day: 20 + 10 = 30, less 29 days gives 1 March
    // in 2028, less 28 gives 2 March in 2027.
    EXPECT_EQ(model::dueDateForLoanMadeOn(date("2028-02-20")), "2028-03-01");
    EXPECT_EQ(model::dueDateForLoanMadeOn(date("2027-02-20")), "2027-03-02");
}

TEST(Today, TheEnvironmentReplacesTheLocalDateOnlyWithARealDate) {
    apptest::ScopedToday today("2026-12-19");
    EXPECT_EQ(model::isoDateText(model::today()), "2026-12-19");
    today.set("2027-01-01");
    EXPECT_EQ(model::isoDateText(model::today()), "2027-01-01");
    today.set("tomorrow");
    // The real date is not known to the test, so it checks what it can: the fallback is a valid
    // day, and the override set just before is not remembered.
    EXPECT_TRUE(model::today().ok()) << "a bad value falls back to the local date";
    EXPECT_NE(model::isoDateText(model::today()), "2027-01-01");
}

// What makes an item's due date usable; anything else shows the fixed texts.
TEST(DaysUntilDue, CountsOnlyPlausibleDatesOfItemsThatAreOut) {
    // An empty `days` means that no count can be given. All rows are measured from 2026-12-16, and
    // the limit is 366 days: 2027-12-17 is exactly 366 ahead and still counts, 2027-12-18 is 367
    // ahead and does not, and 2025-12-14 is 367 behind and does not.
    struct Case {
        const char* what;
        std::optional<std::string> due;
        bool borrowed;
        std::optional<int> days;
    } cases[] = {
        {"due in three days", "2026-12-19", true, 3},
        {"due today", "2026-12-16", true, 0},
        {"overdue by a week", "2026-12-09", true, -7},
        {"no due date", std::nullopt, true, std::nullopt},
        {"not a date", "next week", true, std::nullopt},
        {"not a real day", "2026-02-30", true, std::nullopt},
        {"a year and more ahead", "2027-12-18", true, std::nullopt},
        {"a year and more behind", "2025-12-14", true, std::nullopt},
        {"at the edge of plausible", "2027-12-17", true, 366},
        {"item at home", "2026-12-19", false, std::nullopt},
    };
    for (const auto& c : cases) {
        auto item = makeItem(1, 7, "Dress");
        // The flag and the date are set independently, so the last row can hold a good date on an
        // item that is at home and still expect no count.
        item.borrowed = c.borrowed;
        item.due = c.due;
        EXPECT_EQ(model::daysUntilDue(item, date("2026-12-16")), c.days) << c.what;
    }
}

// Every screen's text for every day from three days overdue to twelve days ahead, and without
// a due date (the fixed texts of a loan made before due dates).
TEST(DueTexts, EveryScreenSaysTheSameNumberOfDays) {
    // The columns differ where a screen has its own wording. Without a date the lending cell says
    // 1 day while the others say ten; when late it says "Overdue" without a number. The overdue
    // flag starts at -1, so an item due today is not late, and one day takes the singular.
    struct Case {
        std::optional<int> days;
        const char* borrowingCell;
        bool overdue;
        const char* lendingCell;
        const char* detail;
        const char* newsStart;
    } cases[] = {
        {std::nullopt, "Due in 10 days", false, "1 day left", "10 days left", "You have 10 days left"},
        {-3, "Overdue by 3 days", true, "Overdue", "Overdue by 3 days", "You are 3 days late"},
        {-2, "Overdue by 2 days", true, "Overdue", "Overdue by 2 days", "You are 2 days late"},
        {-1, "Overdue by 1 day", true, "Overdue", "Overdue by 1 day", "You are 1 day late"},
        {0, "Due today", false, "0 days left", "0 days left", "You have 0 days left"},
        {1, "Due tomorrow", false, "1 day left", "1 day left", "You have 1 day left"},
        {2, "Due in 2 days", false, "2 days left", "2 days left", "You have 2 days left"},
        {3, "Due in 3 days", false, "3 days left", "3 days left", "You have 3 days left"},
        {4, "Due in 4 days", false, "4 days left", "4 days left", "You have 4 days left"},
        {5, "Due in 5 days", false, "5 days left", "5 days left", "You have 5 days left"},
        {6, "Due in 6 days", false, "6 days left", "6 days left", "You have 6 days left"},
        {7, "Due in 7 days", false, "7 days left", "7 days left", "You have 7 days left"},
        {8, "Due in 8 days", false, "8 days left", "8 days left", "You have 8 days left"},
        {9, "Due in 9 days", false, "9 days left", "9 days left", "You have 9 days left"},
        {10, "Due in 10 days", false, "10 days left", "10 days left", "You have 10 days left"},
        {11, "Due in 11 days", false, "11 days left", "11 days left", "You have 11 days left"},
        {12, "Due in 12 days", false, "12 days left", "12 days left", "You have 12 days left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days ? std::to_string(*c.days) : "no due date");
        // DueLine is compared whole, so the right text with the wrong overdue flag fails too.
        EXPECT_EQ(closet::borrowingCellDueLine(c.days), (closet::DueLine{c.borrowingCell, c.overdue}));
        EXPECT_EQ(closet::lendingCellDueText(c.days), c.lendingCell);
        EXPECT_EQ(closet::detailDaysLeftText(c.days), c.detail);
        // The table holds just the part of the message that changes with the days; the item name
        // in quotes and the lender's name are joined on here.
        EXPECT_EQ(news::borrowedItemMessage("Red Dress", "Orla", c.days),
                  std::string(c.newsStart) + " to return \"Red Dress\" to Orla");
    }
}

// Documents without "due" are written byte for byte as before; a "due" text survives any
// round trip, date or not; a "due" of another kind is dropped like any unknown key.
TEST(DueKey, TheCodecKeepsItWhereItIsAndNowhereElse) {
    // The loan appears twice, in the owner's closet and in the borrower's list, so both places go
    // through the codec.
    auto lent = makeItem(1, 7, "Red Dress");
    lent.borrowed = true;
    lent.borrowed_by = 123;
    const std::vector<model::a_User> without = {makeUser(7, "Orla", {lent}), makeUser(123, "Wren", {}, {lent})};
    const std::string plain = model::encodeUsers(without).value();
    EXPECT_EQ(plain.find("\"due\""), std::string::npos);
    EXPECT_EQ(model::encodeUsers(model::decodeUsers(plain).users).value(), plain);

    // The codec does not judge the text; daysUntilDue does that later. The empty text counts as a
    // present key, and is not the same as having no due date.
    for (const char* due : {"2026-12-26", "not a date", "1999-01-01", ""}) {
        SCOPED_TRACE(due);
        auto dated = without;
        dated[0].closet[0].due = due;
        dated[1].borrowed[0].due = due;
        const std::string text = model::encodeUsers(dated).value();
        const auto read = model::decodeUsers(text);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.users, dated);
        EXPECT_EQ(model::encodeUsers(read.users).value(), text);
        // The key comes last, after a document's fixed keys.
        EXPECT_NE(text.find("\"distance\": \"1.2 mi\",\n        \"due\": \""), std::string::npos);
    }

    for (const char* value : {"null", "20261226", "true", "[\"2026-12-26\"]"}) {
        SCOPED_TRACE(value);
        std::string odd = plain;
        // The closing brace is part of the searched text, so the match is an item whose last key
        // is the distance. find() returns the first match, Orla's closet item, which is why the
        // checks below look at users[0].closet[0].
        const std::string distanceLine = "\"distance\": \"1.2 mi\"\n      }";
        odd.replace(odd.find(distanceLine), distanceLine.size(),
                    "\"distance\": \"1.2 mi\", \"due\": " + std::string(value) + "\n      }");
        const auto read = model::decodeUsers(odd);
        // A "due" of the wrong kind must not make the whole document unreadable; the item loses
        // that key and keeps the rest, so encoding again gives the plain text.
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_FALSE(read.users[0].closet[0].due.has_value());
        EXPECT_EQ(model::encodeUsers(read.users).value(), plain);
    }
}

}  // namespace
