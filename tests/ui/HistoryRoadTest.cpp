// History on the whole app: when the owner marks a loan returned, both people keep its record,
// and the closet's History screen lists it with its dates and cost under the totals.

#include "ScreenTestSupport.h"

#include "../app/ScopedToday.h"
#include "model/AppState.h"

namespace screentest {
namespace {

using apptest::ScopedToday;

class HistoryRoadTest : public ScreenTest {};

// Wren (123) lends a coat at $7 a day to Bea (9) for three days from the 16th; Bea has it.
TEST_F(HistoryRoadTest, AReturnIsKeptOnBothSidesAndShownWithItsCostAndTotals) {
    json coat = item(5, "Wool coat", 123, "coat", "M", 7, "jacket", "0.3 mi", 9);
    coat["due"] = "2026-12-19";
    coat["from"] = "2026-12-16";
    useDocument(json::array({user(123, "Wren", "profile_wren", json::array({coat})),
                             user(9, "Bea", "profile_bea", json::array(), json::array({coat}))}));
    ScopedToday today("2026-12-19");
    bootIntoTabs();

    tapAction("historyClicked");
    ASSERT_EQ(visibleScreenClass(), "HistoryViewController");
    EXPECT_EQ(textOn("lentTotalLabel"), "Lent nothing yet");
    EXPECT_FALSE(onScreen("emptyHistoryLabel")->isHidden());
    expectOk(app().tapBackButton());

    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    tapAction("markReturnedButton");
    expectOk(app().tapBackButton());

    const json doc = document();
    const json expectedLent = {{"item_id", 5}, {"name", "Wool coat"}, {"role", "lent"}, {"other", 9},
                               {"from", "2026-12-16"}, {"to", "2026-12-19"}, {"price", 7.0}};
    json expectedBorrowed = expectedLent;
    expectedBorrowed["role"] = "borrowed";
    expectedBorrowed["other"] = 123;
    EXPECT_EQ((*shelltest::userEntry(doc, 123))["history"], json::array({expectedLent}));
    EXPECT_EQ((*shelltest::userEntry(doc, 9))["history"], json::array({expectedBorrowed}));
    EXPECT_TRUE((*shelltest::userEntry(doc, 9))["borrowed"].empty());

    tapAction("historyClicked");
    ASSERT_EQ(visibleScreenClass(), "HistoryViewController");
    EXPECT_EQ(textOn("lentTotalLabel"), "Lent once, earned $21");
    EXPECT_EQ(textOn("borrowedTotalLabel"), "Borrowed nothing yet");
    EXPECT_TRUE(onScreen("emptyHistoryLabel")->isHidden());
    EXPECT_EQ(column("historyCell", "loanName"), std::vector<std::string>{"Wool coat"});
    EXPECT_EQ(column("historyCell", "loanLine"), std::vector<std::string>{"Lent to Bea, 16 Dec 2026 to 19 Dec 2026"});
    EXPECT_EQ(column("historyCell", "loanCost"), std::vector<std::string>{"3 days × $7/day = $21"});

    // Bea, signed in, sees her side.
    expectOk(app().tapBackButton());
    model::currentUserID() = 9;
    pressTab(0);
    pressTab(1);
    tapAction("historyClicked");
    EXPECT_EQ(textOn("borrowedTotalLabel"), "Borrowed once, spent $21");
    EXPECT_EQ(column("historyCell", "loanLine"), std::vector<std::string>{"Borrowed from Wren, 16 Dec 2026 to 19 Dec 2026"});
}

}  // namespace
}  // namespace screentest
