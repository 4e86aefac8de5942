// Loans that end, on the whole app: a borrow gets a due date that every screen counts down to,
// the news feed shows it at once, an owner marks a lent item returned and it can be borrowed
// again, and an item lent to someone else is marked as such before anyone tries to borrow it.

#include "ScreenTestSupport.h"

#include <algorithm>

#include "../app/ScopedToday.h"
#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

using apptest::ScopedToday;

// Follows loans through the browse, closet and news tabs, checking after each step both what the
// screens show and what the document holds. Items are known by id in the document but by picture
// on the grid, so imageOf and tileRow together lead from an id to the row to tap. The tests rely
// on the loans already in the starting document, and those that count days set the day themselves.
// A change is looked for after the screen in question has been shown again, by a tab press or the
// back button.
class LoanRoadTest : public ScreenTest {
protected:
    // Reads the document anew on each call. For an unknown id it returns a text naming that id,
    // which shows up in a failed comparison.
    std::string imageOf(std::int64_t itemId) {
        for (const auto& entry : document()) {
            for (const auto& thing : entry["closet"]) {
                if (thing["item_id"] == itemId) return thing["image"];
            }
        }
        return "(no item " + std::to_string(itemId) + ")";
    }
    // The result points into `doc`, which must outlive it. It is null when either the user or the
    // item is not there.
    const json* closetItem(const json& doc, std::int64_t userId, std::int64_t itemId) {
        const json* entry = shelltest::userEntry(doc, userId);
        if (!entry) return nullptr;
        for (const auto& thing : (*entry)["closet"]) {
            if (thing["item_id"] == itemId) return &thing;
        }
        return nullptr;
    }
    // Looks for the name anywhere in a message, because reminders and lent-out rows word their
    // sentences differently around it.
    bool newsMentions(const std::string& itemName) {
        const auto messages = column("cell", "message");
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(itemName) != std::string::npos; });
    }
    void search(const std::string& words) {
        expectOk(app().typeText("searchFieldText", words));
        expectOk(app().pressReturn("searchFieldText"));
    }
    // The browse tile showing this picture, or -1.
    int tileRow(const std::string& image) {
        for (const auto& tile : renderedCells("cell")) {
            if (part(tile, "productImage")->imageName == image) return tile.row;
        }
        // Callers check for -1 before using the row, since cast to size_t it would become a huge
        // index.
        return -1;
    }
    // Looks the button up at each call, so no pointer is kept from an item screen that has been
    // left.
    platform::UIButton* borrowButton() {
        return app().outlet<platform::UIButton>("borrowButton", "SearchItemDetailViewController");
    }
};

TEST_F(LoanRoadTest, ABorrowIsDueInTenDaysAndEveryScreenCountsDown) {
    ScopedToday today("2026-12-16");
    bootIntoTabs();
    pressTab(2);
    // Without this check the reminder found after the borrow could have been there all along.
    EXPECT_FALSE(newsMentions("Red flannel shirt"));

    pressTab(0);
    search("flannel");
    // One tile left means that row 0 below is the shirt.
    ASSERT_EQ(renderedCells("cell").size(), 1u);
    expectOk(app().tapCell("myCollectionView", 0));
    tapAction("borrowItemButton");
    expectOk(app().tapAlertAction("Ok"));

    const json doc = document();
    const json* lent = closetItem(doc, 101, 1002);
    ASSERT_NE(lent, nullptr);
    // The length is left unchanged, so the default of 10 days applies: 16 + 10 = 26 December.
    EXPECT_EQ((*lent)["due"], "2026-12-26");
    // A new loan goes to the end of the borrower's list, which is why its line is the last of the
    // four read further down.
    EXPECT_EQ((*shelltest::userEntry(doc, 123))["borrowed"].back(), *lent) << "the borrower's copy has it too";

    // The feed shows the borrow without a restart, with the day's own count.
    pressTab(2);
    EXPECT_TRUE(app().printed("DONE ENCODING"));
    const auto onBorrowDay = column("cell", "message");
    EXPECT_NE(std::find(onBorrowDay.begin(), onBorrowDay.end(),
                        "You have 10 days left to return \"Red flannel shirt\" to Maya R."),
              onBorrowDay.end());

    // Three days later.
    today.set("2026-12-19");
    pressTab(1);
    expectOk(app().selectSegment("tabPicker", 1));
    const auto dueLines = column("borrowingCell", "due_display");
    ASSERT_EQ(dueLines.size(), 4u);
    // From 19 to 26 December is 7 days; the new loan is the fourth row, after three older ones.
    EXPECT_EQ(dueLines[3], "Due in 7 days");
    EXPECT_EQ(dueLines[0], "Due in 10 days") << "a loan from before due dates keeps its line";
    expectOk(app().tapCell("viewOfItems", 3));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    EXPECT_EQ(textOn("daysLeft"), "7 days left");
    expectOk(app().tapBackButton());

    // Nothing was saved since the last visit; only the day moved on, so the feed must count again
    // when it appears.
    pressTab(2);
    const auto later = column("cell", "message");
    EXPECT_NE(std::find(later.begin(), later.end(),
                        "You have 7 days left to return \"Red flannel shirt\" to Maya R."),
              later.end());
}

// Wren (123) lends the denim skirt (1017) to Tamsin (104), due in seven days.
TEST_F(LoanRoadTest, TheOwnerMarksALentItemReturnedAndItCanBeBorrowedAgain) {
    json sample = document();
    for (auto& entry : sample) {
        // A loan is held twice, in the owner's closet and in the borrower's list, and both copies
        // must get the same due day.
        for (const char* list : {"closet", "borrowed"}) {
            for (auto& thing : entry[list]) {
                if (thing["item_id"] == 1017) thing["due"] = "2026-12-26";
            }
        }
    }
    // The edited document has to be in place before the app boots and reads it.
    useDocument(sample);
    ScopedToday today("2026-12-19");
    bootIntoTabs();

    const auto dueLines = column("lendingCell", "due_display");
    ASSERT_GE(dueLines.size(), 3u);
    EXPECT_EQ(dueLines[0], "7 days left");
    EXPECT_EQ(dueLines[2], "1 day left") << "the trousers' loan has no due date";

    expectOk(app().tapCell("viewOfItems", 0));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    EXPECT_EQ(textOn("distanceText"), "Borrowed by");
    EXPECT_EQ(textOn("userName"), "Tamsin B.");
    ASSERT_FALSE(onScreen("returnButton")->isHidden());
    tapAction("markReturnedButton");
    // The same screen stays open and redraws itself: the borrower's name and picture give way to
    // the owner's.
    EXPECT_EQ(textOn("distanceText"), "Currently available");
    EXPECT_EQ(textOn("userName"), "Owned by you");
    EXPECT_EQ(imageNameOn("profPic"), "profile_wren");
    EXPECT_TRUE(onScreen("returnButton")->isHidden());
    EXPECT_FALSE(app().render().alert.has_value());

    const json doc = document();
    const json* skirt = closetItem(doc, 123, 1017);
    ASSERT_NE(skirt, nullptr);
    // A return undoes the loan on both sides: the flag, the borrower's id and the due day in
    // Wren's closet, and the entry in Tamsin's list.
    EXPECT_EQ((*skirt)["borrowed"], false);
    EXPECT_EQ((*skirt)["borrowed_by"], 0);
    EXPECT_FALSE(skirt->contains("due"));
    EXPECT_TRUE((*shelltest::userEntry(doc, 104))["borrowed"].empty());

    expectOk(app().tapBackButton());
    EXPECT_EQ(column("lendingCell", "due_display")[0], "Not borrowed");
    pressTab(2);
    EXPECT_FALSE(newsMentions("Blue denim skirt"));

    // Tamsin, signed in, finds the skirt free again.
    model::currentUserID() = 104;
    pressTab(1);
    pressTab(0);
    search("denim");
    // The search may leave several tiles, so the skirt is found by its picture and not by a fixed
    // row.
    const int row = tileRow(imageOf(1017));
    ASSERT_GE(row, 0);
    // The column holds one text per tile in row order, so the tile's row serves as its index.
    EXPECT_NE(column("cell", "productDistance")[static_cast<std::size_t>(row)], "Lent out");
    expectOk(app().tapCell("myCollectionView", row));
    ASSERT_NE(borrowButton(), nullptr);
    EXPECT_TRUE(borrowButton()->isEnabled());
    EXPECT_EQ(borrowButton()->titleLabel()->text(), "Borrow");
    tapAction("borrowItemButton");
    ASSERT_TRUE(app().render().alert.has_value());
    EXPECT_EQ(app().render().alert->title, "You borrowed an item! Go check out your closet.");
    // Read from the document again, as the `doc` above was taken before this second borrow.
    EXPECT_EQ((*closetItem(document(), 123, 1017))["borrowed_by"], 104);
}

// Opened from the feed and ended there: back on the feed, the row is gone.
TEST_F(LoanRoadTest, AReturnMadeFromTheNewsLeavesTheFeedAtOnce) {
    // No day is set here, because the message looked for holds no day count.
    bootIntoTabs();
    pressTab(2);
    const auto messages = column("cell", "message");
    const auto row = std::find(messages.begin(), messages.end(),
                               "Tamsin B. borrowed \"Blue denim skirt\" from your closet");
    ASSERT_NE(row, messages.end());
    // The distance from the first message is the table row; the check above rules out end(), which
    // would give a row past the last.
    expectOk(app().tapCell("myTableView", static_cast<int>(row - messages.begin())));
    ASSERT_EQ(visibleScreenClass(), "BorrowedItemDetailViewController");
    tapAction("markReturnedButton");
    expectOk(app().tapBackButton());
    ASSERT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_FALSE(newsMentions("Blue denim skirt"));
    // Exactly one row fewer: the return takes away its own row and leaves the number of the others
    // alone.
    EXPECT_EQ(column("cell", "message").size(), messages.size() - 1);
}

// The navy bomber jacket (1035) is out with Orla: its tile and its Borrow button say so.
TEST_F(LoanRoadTest, AnItemLentToSomeoneElseIsMarkedOnTheGridAndCannotBeBorrowed) {
    bootIntoTabs();
    // The whole text is kept so that the comparison after the refused tap shows that nothing at
    // all was written.
    const std::string before = shelltest::readText(documentFile());
    pressTab(0);
    search("jacket");
    const auto tiles = renderedCells("cell");
    // Two tiles are needed, the jacket that is out and a free one to open at the end.
    ASSERT_GE(tiles.size(), 2u);
    for (const auto& tile : tiles) {
        const bool bomber = part(tile, "productImage")->imageName == imageOf(1035);
        // Comparing the two truths checks both ways: the bomber must read "Lent out" and no other
        // tile may.
        EXPECT_EQ(part(tile, "productDistance")->text == "Lent out", bomber) << "row " << tile.row;
        EXPECT_EQ(tile.alpha, bomber ? 0.5 : 1.0) << "row " << tile.row;
    }

    const int row = tileRow(imageOf(1035));
    ASSERT_GE(row, 0);
    expectOk(app().tapCell("myCollectionView", row));
    ASSERT_NE(borrowButton(), nullptr);
    EXPECT_FALSE(borrowButton()->isEnabled());
    EXPECT_EQ(borrowButton()->titleLabel()->text(), "Lent out");
    EXPECT_EQ(borrowButton()->alpha(), 0.5) << "drawn faint, as its tile";
    EXPECT_FALSE(app().device().tap(borrowButton()->viewId()).ok) << "a disabled button does nothing";
    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_EQ(shelltest::readText(documentFile()), before);

    // A free item's screen, opened after it, offers Borrow again.
    expectOk(app().tapBackButton());
    // Takes row 1 if the bomber is in row 0, and row 0 otherwise. The loop above has shown that
    // whichever is picked is not lent out.
    expectOk(app().tapCell("myCollectionView", row == 0 ? 1 : 0));
    EXPECT_TRUE(borrowButton()->isEnabled());
    EXPECT_EQ(borrowButton()->titleLabel()->text(), "Borrow");
    // Full opacity shows that the faint look of the lent item does not carry over to the next one.
    EXPECT_EQ(borrowButton()->alpha(), 1.0);
}

}  // namespace
}  // namespace screentest
