// Choosing how long to borrow, on the whole app: the detail screen offers 1 to 30 days (10
// unless changed) with the loan's total, the borrow is due that many days on, and the
// borrower's own screen shows the due date, the days left and the total.

#include "ScreenTestSupport.h"

#include "../app/ScopedToday.h"
#include "model/LoanDue.h"
#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

using apptest::ScopedToday;

// Plays a borrower's path from the browse tab to their own closet and checks that the chosen
// length reaches the labels, the saved dates and the total alike. openItem searches until a single
// tile is left and opens it, and chooseDays then steps the length with the screen's two buttons.
// The browse tab must be showing before openItem, so the tests boot and press tab 0 first. SetUp
// gives each test its document; a test that needs another one replaces it before booting.
class LoanLengthRoadTest : public ScreenTest {
protected:
    // Maya (101) lends a shirt at $7 a day; Wren (123) is signed in.
    void SetUp() override {
        ScreenTest::SetUp();
        useDocument(json::array({user(101, "Maya R.", "profile_maya", json::array({shirt()})),
                                 user(123, "Wren", "profile_wren")}));
    }
    static json shirt() { return item(1, "Red flannel shirt", 101, "shirt_red_plaid", "L", 7, "shirt", "0.6 mi"); }
    void openItem(const std::string& words) {
        expectOk(app().typeText("searchFieldText", words));
        expectOk(app().pressReturn("searchFieldText"));
        ASSERT_EQ(renderedCells("cell").size(), 1u);
        expectOk(app().tapCell("myCollectionView", 0));
        ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    }
    bool enabled(const std::string& outlet) {
        auto* button = dynamic_cast<platform::UIButton*>(onScreen(outlet));
        // A missing outlet, or a view that is not a button, reads as not enabled instead of
        // crashing the test.
        return button && button->isEnabled();
    }
    // Taps until the count reads `days`, at most 40 taps.
    void chooseDays(int days) {
        // The longest walk, from 1 to 30, takes 29 taps, so 40 are enough, and a count that sticks
        // ends at the check below instead of looping forever.
        for (int taps = 0; taps < 40 && textOn("loanDaysLabel") != model::daysText(days); ++taps) {
            // stoi reads the leading digits and stops at the space, so "10 days" gives 10.
            const int now = std::stoi(textOn("loanDaysLabel"));
            tapAction(now > days ? "fewerDaysClicked" : "moreDaysClicked");
        }
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_EQ(textOn("loanDaysLabel"), model::daysText(days));
    }
};

TEST_F(LoanLengthRoadTest, ThreeDaysAreDueThreeDaysOnAndTheBorrowerSeesTheirCost) {
    ScopedToday today("2026-12-16");
    bootIntoTabs();
    pressTab(0);
    openItem("flannel");
    EXPECT_EQ(textOn("loanDaysLabel"), "10 days");
    EXPECT_EQ(textOn("loanCostLabel"), "10 days × $7/day = $70");

    chooseDays(3);
    EXPECT_EQ(textOn("loanCostLabel"), "3 days × $7/day = $21");
    tapAction("borrowItemButton");
    ASSERT_TRUE(app().render().alert.has_value());
    EXPECT_EQ(app().render().alert->title, "You borrowed an item! Go check out your closet.");
    expectOk(app().tapAlertAction("Ok"));
    for (const char* line : {"DIFF", "DONE ENCODING", "continuing", "tried to write"}) {
        EXPECT_TRUE(app().printed(line)) << line;
    }

    const json doc = document();
    // The shirt is the one item in Maya's closet, hence index 0.
    const json& lent = (*shelltest::userEntry(doc, 101))["closet"][0];
    EXPECT_EQ(lent["due"], "2026-12-19");
    EXPECT_EQ(lent["from"], "2026-12-16");
    // The borrower's list must hold exactly one entry, equal in every field to the owner's, both
    // dates included.
    EXPECT_EQ((*shelltest::userEntry(doc, 123))["borrowed"], json::array({lent}));

    // A day later, on the borrower's own screen.
    today.set("2026-12-17");
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 1));
    ASSERT_EQ(column("borrowingCell", "due_display"), std::vector<std::string>{"Due in 2 days"});
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    EXPECT_EQ(textOn("dueDateDisplay"), "Due back 19 Dec 2026");
    EXPECT_EQ(textOn("daysLeft"), "2 days left");
    // The total counts the whole loan, 16 to 19 December, so it stays 3 × $7 = $21 although 2 days
    // are left.
    EXPECT_EQ(textOn("loanCostDisplay"), "3 days × $7/day = $21");
}

TEST_F(LoanLengthRoadTest, TheLengthStaysWithinOneToThirtyDays) {
    bootIntoTabs();
    pressTab(0);
    openItem("flannel");
    chooseDays(1);
    EXPECT_EQ(textOn("loanCostLabel"), "1 day × $7/day = $7");
    EXPECT_FALSE(enabled("fewerDaysButton"));
    EXPECT_TRUE(enabled("moreDaysButton"));
    EXPECT_FALSE(app().device().tap(controlWithAction("fewerDaysClicked"))) << "a disabled button takes no tap";
    EXPECT_EQ(textOn("loanDaysLabel"), "1 day");

    chooseDays(30);
    EXPECT_EQ(textOn("loanCostLabel"), "30 days × $7/day = $210");
    EXPECT_TRUE(enabled("fewerDaysButton"));
    EXPECT_FALSE(enabled("moreDaysButton"));
}

TEST_F(LoanLengthRoadTest, AnItemWithoutAPriceSaysItsTotalIsNotKnown) {
    json scarf = item(2, "Wool scarf", 101, "scarf", "M", 3, "none", "0.4 mi");
    // The item helper is given a price here, so the key is taken out afterwards to get an item
    // with none.
    scarf.erase("price");
    useDocument(json::array({user(101, "Maya R.", "profile_maya", json::array({shirt(), scarf})),
                             user(123, "Wren", "profile_wren")}));
    bootIntoTabs();
    pressTab(0);
    openItem("scarf");
    // The length can still be changed without a price; only the total is replaced by a sentence.
    chooseDays(30);
    EXPECT_EQ(textOn("loanCostLabel"), "This item has no price, so its total is not known.");
}

}  // namespace
}  // namespace screentest
