// Loans between people whose apps share the one document: what one person's app writes into
// the file reaches the other person's screens. Another app is played here by writing the
// document from outside while this app runs, the way such an app saves (a new file put in the
// old one's place).

#include "ScreenTestSupport.h"

#include <algorithm>

#include "../app/ScopedToday.h"
#include "news/Reminders.h"

namespace screentest {
namespace {

using apptest::ScopedToday;

class LoansBetweenPeopleTest : public ScreenTest {
protected:
    // Writes the document as another person's app saves it: a whole new file renamed over it.
    void saveFromOutside(const json& users) {
        const fs::path fresh = documentFile().string() + ".outside";
        shelltest::writeText(fresh, users.dump(2));
        fs::rename(fresh, documentFile());
    }
    static json* entryOf(json& doc, std::int64_t userId) {
        for (auto& entry : doc) {
            if (entry["user_ID"] == userId) return &entry;
        }
        return nullptr;
    }
    static json* closetItemOf(json& doc, std::int64_t ownerId, std::int64_t itemId) {
        json* owner = entryOf(doc, ownerId);
        if (!owner) return nullptr;
        for (auto& thing : (*owner)["closet"]) {
            if (thing["item_id"] == itemId) return &thing;
        }
        return nullptr;
    }
    // What a borrow by `borrowerId` of the owner's item writes, as the borrowing app does it.
    static void borrowIn(json& doc, std::int64_t ownerId, std::int64_t itemId, std::int64_t borrowerId) {
        json* lent = closetItemOf(doc, ownerId, itemId);
        ASSERT_NE(lent, nullptr);
        (*lent)["borrowed"] = true;
        (*lent)["borrowed_by"] = borrowerId;
        (*lent)["due"] = "2026-12-26";
        (*lent)["from"] = "2026-12-16";
        (*entryOf(doc, borrowerId))["borrowed"].push_back(*lent);
    }
    std::vector<std::string> newsMessages() { return column("cell", "message"); }

    // The notice a screen shows when the document changed under it, or 0 when none shows.
    std::uint64_t notice() { return controlWithAction("updateNoticeTapped"); }
    // Long enough for the app to look at the document twice.
    void aSecondPasses() { app().advance(1.0); }

    // Tamsin (104), signed in, on the screen of the denim skirt she borrowed from Wren.
    void openTamsinsSkirt() {
        bootIntoTabs();
        model::currentUserID() = 104;
        pressTab(0);
        pressTab(1);
        expectOk(app().selectSegment("tabPicker", 1));
        expectOk(app().tapCell("viewOfItems", 0));
        ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    }
};

// Tamsin's app borrows Wren's white linen shirt (1018) while Wren's app is open on the news.
TEST_F(LoansBetweenPeopleTest, TheOwnersNewsAndClosetShowABorrowMadeInAnotherApp) {
    ScopedToday today("2026-12-19");
    bootIntoTabs();
    pressTab(2);
    const std::vector<std::string> before = newsMessages();

    json doc = document();
    borrowIn(doc, 123, 1018, 104);
    saveFromOutside(doc);

    // The new row sits among the lent-out rows in closet order, between the skirt and the
    // trousers; every other row is as it was. (The browse tab in between reads no records.)
    pressTab(0);
    pressTab(2);
    std::vector<std::string> expected = before;
    const auto skirt = std::find(expected.begin(), expected.end(),
                                 "Tamsin B. borrowed \"Blue denim skirt\" from your closet");
    ASSERT_NE(skirt, expected.end());
    expected.insert(skirt + 1, "Tamsin B. borrowed \"White linen shirt\" from your closet");
    EXPECT_EQ(newsMessages(), expected);

    pressTab(1);
    const auto dueLines = column("lendingCell", "due_display");
    ASSERT_GE(dueLines.size(), 2u);
    EXPECT_EQ(dueLines[1], "7 days left") << "the shirt is out";
    EXPECT_EQ(renderedCells("lendingCell")[1].backgroundColor, outOnLoanGrey());
}

// Tamsin (104) has Wren's denim skirt (1017); Wren's app marks it returned.
TEST_F(LoansBetweenPeopleTest, TheBorrowerSeesTheOwnersReturnOnTheScreensNextAppearance) {
    bootIntoTabs();
    model::currentUserID() = 104;
    pressTab(2);
    const std::string reminder = "You have 10 days left to return \"Blue denim skirt\" to Wren A.";
    ASSERT_EQ(newsMessages(), std::vector<std::string>{reminder});
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 1));
    ASSERT_EQ(renderedCells("borrowingCell").size(), 1u);

    json doc = document();
    json* skirt = closetItemOf(doc, 123, 1017);
    ASSERT_NE(skirt, nullptr);
    (*skirt)["borrowed"] = false;
    (*skirt)["borrowed_by"] = 0;
    (*entryOf(doc, 104))["borrowed"] = json::array();
    saveFromOutside(doc);

    pressTab(2);
    EXPECT_TRUE(newsMessages().empty());
    pressTab(1);
    EXPECT_TRUE(renderedCells("borrowingCell").empty()) << "the borrowing tab reads the document again";
}

// Tamsin (104) says Wren's denim skirt (1017) is back; Wren confirms it on the news.
TEST_F(LoansBetweenPeopleTest, TheBorrowerSaysItIsBackAndTheOwnerConfirmsItOnTheNews) {
    bootIntoTabs();
    model::currentUserID() = 104;
    pressTab(0);
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 1));
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    EXPECT_TRUE(onScreen("claimNote")->isHidden());
    ASSERT_FALSE(onScreen("returnedButton")->isHidden());
    EXPECT_EQ(textOn("returnedButton"), "I've returned it");

    tapAction("returnedItButton");
    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_TRUE(onScreen("returnedButton")->isHidden());
    ASSERT_FALSE(onScreen("claimNote")->isHidden());
    EXPECT_EQ(textOn("claimNote"), "Waiting for Wren A. to confirm it's back.");
    EXPECT_TRUE(printedInOrder({"DONE ENCODING", "continuing", "tried to write"}));

    json doc = document();
    EXPECT_EQ((*closetItemOf(doc, 123, 1017))["return_claimed"], true);
    EXPECT_EQ((*entryOf(doc, 104))["borrowed"][0]["return_claimed"], true);
    EXPECT_EQ((*closetItemOf(doc, 123, 1017))["borrowed"], true) << "the loan goes on until Wren confirms";

    // Tamsin's own news says she is waiting; nothing there for her to confirm.
    expectOk(app().tapBackButton());
    pressTab(2);
    EXPECT_EQ(newsMessages(), std::vector<std::string>{"Waiting for Wren A. to confirm \"Blue denim skirt\" is back"});
    EXPECT_EQ(controlWithAction("confirmClicked"), 0u);

    // Wren's side: the skirt's row asks her to confirm, in the place of its lent-out row.
    pressTab(1);
    model::currentUserID() = 123;
    pressTab(2);
    const std::vector<std::string> messages = newsMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Tamsin B. says \"Blue denim skirt\" is back"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Tamsin B. borrowed \"Blue denim skirt\" from your closet"), 0);
    tapAction("confirmClicked");
    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_EQ(newsMessages().size(), messages.size() - 1);
    EXPECT_EQ(controlWithAction("confirmClicked"), 0u) << "no row asks any more";

    doc = document();
    const json* skirt = closetItemOf(doc, 123, 1017);
    EXPECT_EQ((*skirt)["borrowed"], false);
    EXPECT_FALSE(skirt->contains("return_claimed")) << "the claim goes with the loan";
    EXPECT_TRUE((*entryOf(doc, 104))["borrowed"].empty());
    EXPECT_EQ((*entryOf(doc, 123))["history"].back()["item_id"], 1017) << "ended as Mark returned ends it";
}

// The owner's own screen of a claimed item confirms with the same return.
TEST_F(LoansBetweenPeopleTest, TheOwnersItemScreenOffersToConfirmAClaimedReturn) {
    json doc = document();
    (*closetItemOf(doc, 123, 1017))["return_claimed"] = true;
    useDocument(doc);
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("returnButton"), "Confirm it's back");
    tapAction("markReturnedButton");
    EXPECT_EQ(textOn("distanceText"), "Currently available");
    json after = document();
    EXPECT_FALSE(closetItemOf(after, 123, 1017)->contains("return_claimed"));
}

// The owner took the skirt back while Tamsin's screen still showed it as hers.
TEST_F(LoansBetweenPeopleTest, ASayingItIsBackAfterTheOwnerTookItBackIsRefusedInPlainWords) {
    bootIntoTabs();
    model::currentUserID() = 104;
    pressTab(0);
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 1));
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");

    json doc = document();
    json* skirt = closetItemOf(doc, 123, 1017);
    (*skirt)["borrowed"] = false;
    (*skirt)["borrowed_by"] = 0;
    (*entryOf(doc, 104))["borrowed"] = json::array();
    saveFromOutside(doc);
    const std::string returned = shelltest::readText(documentFile());

    tapAction("returnedItButton");
    ASSERT_TRUE(app().render().alert.has_value());
    EXPECT_EQ(app().render().alert->title, "This item is no longer lent to you.");
    EXPECT_EQ(shelltest::readText(documentFile()), returned) << "nothing written";
}

// Wren's app writes a new description of the skirt Tamsin is looking at.
TEST_F(LoansBetweenPeopleTest, AChangeToTheOpenItemIsToldAndATapShowsIt) {
    openTamsinsSkirt();
    aSecondPasses();
    EXPECT_EQ(notice(), 0u) << "nothing changed yet";

    json doc = document();
    (*closetItemOf(doc, 123, 1017))["description"] = "Dark wash, a little faded.";
    (*entryOf(doc, 104))["borrowed"][0]["description"] = "Dark wash, a little faded.";
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    const auto tree = app().render();
    const platform::RenderNode* shown = host::findNode(tree.window, [](const platform::RenderNode& n) {
        return n.action == "updateNoticeTapped";
    });
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(host::findNode(*shown, [](const platform::RenderNode& n) { return n.text == "Updated \u2014 tap to see"; })
                  ? 1 : 0, 1);
    EXPECT_TRUE(onScreen("itemDetails")->isHidden()) << "the screen waits for the tap";

    expectOk(app().device().tap(notice()));
    EXPECT_EQ(notice(), 0u);
    EXPECT_FALSE(onScreen("itemDetails")->isHidden());
    EXPECT_EQ(textOn("itemDetails"), "Dark wash, a little faded.");
    aSecondPasses();
    EXPECT_EQ(notice(), 0u) << "told once";
}

// The app's own saves, and changes that touch nothing on show, are not told.
TEST_F(LoansBetweenPeopleTest, TheAppsOwnSaveAndAChangeElsewhereAreNotTold) {
    openTamsinsSkirt();
    tapAction("returnedItButton");
    aSecondPasses();
    EXPECT_EQ(notice(), 0u) << "Tamsin's own claim";

    json doc = document();
    borrowIn(doc, 101, 1003, 110);  // Bea borrows Maya's skirt
    saveFromOutside(doc);
    aSecondPasses();
    EXPECT_EQ(notice(), 0u) << "nothing of this screen changed";
}

// While Wren looks at her closet, Tamsin's app borrows the shirt and Wren's news gets a row.
TEST_F(LoansBetweenPeopleTest, TheClosetAndTheNewsAreToldOfABorrowAndATapShowsIt) {
    ScopedToday today("2026-12-19");
    bootIntoTabs();
    json doc = document();
    borrowIn(doc, 123, 1018, 104);
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    EXPECT_EQ(column("lendingCell", "due_display")[1], "Not borrowed") << "until the tap";
    expectOk(app().device().tap(notice()));
    EXPECT_EQ(column("lendingCell", "due_display")[1], "7 days left");

    pressTab(2);
    doc = document();
    (*closetItemOf(doc, 123, 1018))["return_claimed"] = true;
    (*entryOf(doc, 104))["borrowed"].back()["return_claimed"] = true;
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    expectOk(app().device().tap(notice()));
    const auto messages = newsMessages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Tamsin B. says \"White linen shirt\" is back"),
              messages.end());

    // A notice left untapped goes with its screen; the next appearance shows the change anyway.
    doc = document();
    (*entryOf(doc, 104))["owner"] = "Tamsin Blake";
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    pressTab(1);
    aSecondPasses();
    EXPECT_EQ(notice(), 0u);
    pressTab(2);
    EXPECT_NE(newsMessages()[3].find("Tamsin Blake"), std::string::npos) << newsMessages()[3];
}

// A hand edit that leaves the document unreadable tells nothing and changes nothing shown.
TEST_F(LoansBetweenPeopleTest, AnUnreadableHandEditIsNotToldAndTheScreenKeepsWhatItShows) {
    bootIntoTabs();
    const auto before = column("lendingCell", "itemName");
    shelltest::writeText(documentFile(), "[{\"user_ID\": 123, \"closet\": [");
    aSecondPasses();
    EXPECT_EQ(notice(), 0u);
    EXPECT_EQ(column("lendingCell", "itemName"), before);
}

// Wren looks at Maya's red flannel shirt (1002) to borrow it while Tamsin's app borrows it.
TEST_F(LoansBetweenPeopleTest, TheBrowseItemScreenIsToldWhenSomeoneElseBorrowsTheItem) {
    bootIntoTabs();
    pressTab(0);
    expectOk(app().typeText("searchFieldText", "flannel"));
    expectOk(app().pressReturn("searchFieldText"));
    expectOk(app().tapCell("myCollectionView", 0));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    auto* borrow = app().outlet<platform::UIButton>("borrowButton", "SearchItemDetailViewController");
    ASSERT_TRUE(borrow->isEnabled());

    json doc = document();
    borrowIn(doc, 101, 1002, 104);
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    expectOk(app().device().tap(notice()));
    EXPECT_FALSE(borrow->isEnabled());
    EXPECT_EQ(borrow->titleLabel()->text(), "Lent out");
    EXPECT_TRUE(onScreen("loanDaysLabel")->isHidden());

    // Back with Maya: Borrow is offered again.
    doc = document();
    json* shirt = closetItemOf(doc, 101, 1002);
    (*shirt)["borrowed"] = false;
    (*shirt)["borrowed_by"] = 0;
    (*entryOf(doc, 104))["borrowed"] = json::array({(*entryOf(doc, 104))["borrowed"][0]});
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    expectOk(app().device().tap(notice()));
    EXPECT_TRUE(borrow->isEnabled());
    EXPECT_EQ(borrow->titleLabel()->text(), "Borrow");
}

// Told of the borrow but tapping Borrow instead of the notice: refused as taken meanwhile.
TEST_F(LoansBetweenPeopleTest, BorrowingAnItemTakenSinceItWasOfferedIsRefusedAsTakenMeanwhile) {
    bootIntoTabs();
    pressTab(0);
    expectOk(app().typeText("searchFieldText", "flannel"));
    expectOk(app().pressReturn("searchFieldText"));
    expectOk(app().tapCell("myCollectionView", 0));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");

    json doc = document();
    borrowIn(doc, 101, 1002, 104);
    saveFromOutside(doc);
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    const std::string written = shelltest::readText(documentFile());
    tapAction("borrowItemButton");
    ASSERT_TRUE(app().render().alert.has_value());
    EXPECT_EQ(app().render().alert->title, "Someone has just borrowed this.");
    EXPECT_EQ(shelltest::readText(documentFile()), written);
}

// A change that comes while an alert covers the screen is told once the alert has gone.
TEST_F(LoansBetweenPeopleTest, AChangeUnderAnAlertIsToldWhenTheAlertHasGone) {
    bootIntoTabs();
    expectOk(app().tapCell("viewOfItems", 1));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("distanceText"), "Currently available");
    tapAction("deleteItemButton");
    ASSERT_TRUE(app().render().alert.has_value());

    json doc = document();
    borrowIn(doc, 123, 1018, 104);
    saveFromOutside(doc);
    aSecondPasses();
    EXPECT_EQ(notice(), 0u) << "under the alert";
    expectOk(app().tapAlertAction("Cancel"));
    aSecondPasses();
    ASSERT_NE(notice(), 0u);
    expectOk(app().device().tap(notice()));
    EXPECT_EQ(textOn("distanceText"), "Borrowed by");
    EXPECT_EQ(textOn("userName"), "Tamsin B.");
}

// Once Tamsin says the skirt is back, no screen of either side counts the days left: hers say it
// waits for Wren, Wren's say a return is hers to confirm.
TEST_F(LoansBetweenPeopleTest, EveryScreenOfAClaimedLoanSaysItIsBackAndWhoseWordItWaitsFor) {
    ScopedToday today("2026-12-19");
    json doc = document();
    (*closetItemOf(doc, 123, 1017))["due"] = "2026-12-24";
    (*entryOf(doc, 104))["borrowed"][0]["due"] = "2026-12-24";
    useDocument(doc);
    openTamsinsSkirt();
    ASSERT_EQ(textOn("daysLeft"), "5 days left");
    ASSERT_EQ(textOn("dueDateDisplay"), "Due back 24 Dec 2026");
    tapAction("returnedItButton");
    EXPECT_EQ(textOn("daysLeft"), "Returned");
    EXPECT_EQ(textOn("dueDateDisplay"), "") << "no due day for an item that is back";
    EXPECT_EQ(textOn("claimNote"), "Waiting for Wren A. to confirm it's back.");

    expectOk(app().tapBackButton());
    EXPECT_EQ(column("borrowingCell", "due_display"), std::vector<std::string>{"Returned \u2014 waiting"});

    pressTab(2);
    model::currentUserID() = 123;
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 0));
    EXPECT_EQ(column("lendingCell", "due_display")[0], "Confirm it's back");
    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("distanceText"), "Says it's back:");
    EXPECT_EQ(textOn("userName"), "Tamsin B.");
    EXPECT_EQ(textOn("returnButton"), "Confirm it's back");
    tapAction("markReturnedButton");
    EXPECT_EQ(textOn("distanceText"), "Currently available");
    expectOk(app().tapBackButton());
    EXPECT_EQ(column("lendingCell", "due_display")[0], "Not borrowed");
}

// Once the borrower has said the item is back, nothing reminds them to return it; its owner,
// who has yet to confirm it, still hears of the loan.
TEST(ClaimedLoanReminders, TheBorrowerIsNoLongerRemindedTheOwnerStillIs) {
    const model::Date today = *model::parseIsoDate("2026-12-16");
    model::Item scarf;
    scarf.item_id = 7;
    scarf.name = "Wool scarf";
    scarf.owner = 101;
    scarf.borrowed = true;
    scarf.borrowed_by = 123;
    scarf.due = "2026-12-17";
    model::a_User borrower;
    borrower.user_ID = 123;
    borrower.borrowed = {scarf};
    model::a_User owner;
    owner.user_ID = 101;
    owner.closet = {scarf};
    EXPECT_EQ(news::loansDueSoon(borrower, today), 1);

    borrower.borrowed[0].return_claimed = true;
    owner.closet[0].return_claimed = true;
    EXPECT_EQ(news::loansDueSoon(borrower, today), 0);
    EXPECT_TRUE(news::dueReminders(borrower, {owner, borrower}, today).empty());
    EXPECT_EQ(news::loansDueSoon(owner, today), 1);
    EXPECT_EQ(news::dueReminders(owner, {owner, borrower}, today).size(), 1u);
}

}  // namespace
}  // namespace screentest
