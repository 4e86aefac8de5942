// Saved items on the whole app: the heart on the item's screen saves or forgets it, a saved
// item's tile carries a heart, "Saved" lists only those, the list is the signed-in user's "saved" in the document and
// is there after a restart; an item that has gone leaves the list at the next save, and an odd
// list reads without harm.

#include "ScreenTestSupport.h"

#include <algorithm>

#include "browse/BrowseState.h"
#include "model/AppState.h"

namespace screentest {
namespace {

class SavedItemsRoadTest : public ScreenTest {
protected:
    // Maya (101) lends three pieces; Wren (123) is signed in.
    json maya() {
        return user(101, "Maya R.", "profile_maya",
                    json::array({item(1, "Red flannel shirt", 101, "shirt_red_plaid", "L", 7, "shirt", "0.6 mi"),
                                 item(2, "Red midi dress", 101, "dress_red", "M", 16, "dress", "0.6 mi"),
                                 item(3, "Denim shorts", 101, "shorts_denim", "M", 5, "shorts", "3.2 mi")}));
    }
    void openBrowse() {
        bootIntoTabs();
        pressTab(0);
    }
    std::vector<std::string> shownPrices() { return column("cell", "productPrice"); }
    // The tiles' hearts: "♥" on a saved item's tile, "♡" on any other.
    std::vector<std::string> hearts() {
        std::vector<std::string> marks;
        for (const auto& cell : renderedCells("cell")) {
            const platform::RenderNode* heart = part(cell, "heartButton");
            const platform::RenderNode* title =
                heart && !heart->hidden ? host::findNode(*heart, [](const auto& n) { return !n.text.empty(); }) : nullptr;
            marks.push_back(title ? title->text : "(no heart)");
        }
        return marks;
    }
    // What a screen reader calls each tile's heart.
    std::vector<std::string> heartNames() { return column("cell", "heartButton", &platform::RenderNode::accessibilityLabel); }
    // Taps the heart on the tile showing that price, on the grid itself.
    void tapTileHeartOf(const std::string& price) {
        const auto cells = renderedCells("cell");
        for (const auto& cell : cells) {
            const platform::RenderNode* shown = part(cell, "productPrice");
            if (!shown || shown->text != price) continue;
            const platform::RenderNode* heart = part(cell, "heartButton");
            ASSERT_NE(heart, nullptr);
            expectOk(app().device().tap(heart->id));
            return;
        }
        FAIL() << "no tile at " << price;
    }
    // Opens the tile showing that price, taps the heart on the item's screen, comes back.
    void tapHeartOf(const std::string& price) {
        const auto prices = shownPrices();
        const auto row = std::find(prices.begin(), prices.end(), price) - prices.begin();
        ASSERT_LT(static_cast<std::size_t>(row), prices.size()) << "no tile at " << price;
        expectOk(app().tapCell("myCollectionView", static_cast<int>(row)));
        ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
        tapAction("saveHeartClicked");
        expectOk(app().tapBackButton());
    }
    json savedInDocument() {
        const json doc = document();
        const json* wren = shelltest::userEntry(doc, 123);
        return wren && wren->contains("saved") ? (*wren)["saved"] : json();
    }
};

TEST_F(SavedItemsRoadTest, HeartsSaveAndForgetAndSavedListsThemAfterARestart) {
    useDocument(json::array({maya(), user(123, "Wren", "profile_wren")}));
    openBrowse();
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$5/day", "$7/day", "$16/day"}));
    EXPECT_EQ(hearts(), (std::vector<std::string>{"\u2661", "\u2661", "\u2661"}));
    EXPECT_TRUE(savedInDocument().is_null()) << "nothing saved, no key";

    tapHeartOf("$16/day");
    tapHeartOf("$5/day");
    EXPECT_EQ(hearts(), (std::vector<std::string>{"\u2665", "\u2661", "\u2665"}));
    EXPECT_EQ(savedInDocument(), json::array({2, 3}));

    // On the item's screen the heart says the same and can forget it.
    expectOk(app().tapCell("myCollectionView", 2));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    EXPECT_EQ(textOn("saveHeartButton"), "\u2665");
    tapAction("saveHeartClicked");
    EXPECT_EQ(textOn("saveHeartButton"), "\u2661");
    EXPECT_EQ(savedInDocument(), json::array({3}));
    tapAction("saveHeartClicked");
    EXPECT_EQ(savedInDocument(), json::array({3, 2}));
    expectOk(app().tapBackButton());

    tapAction("savedFilterClicked");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$5/day", "$16/day"}));
    EXPECT_EQ(textOn("savedFilterButton"), "\u2665 Saved");
    tapHeartOf("$5/day");  // forgotten under "Saved": it leaves the list
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$16/day"}));

    // A restart reads the list back from the document.
    boot();
    openTabs();
    pressTab(0);
    EXPECT_EQ(hearts(), (std::vector<std::string>{"\u2661", "\u2661", "\u2665"}));
    tapAction("savedFilterClicked");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$16/day"}));
    EXPECT_EQ(column("cell", "productPrice").size(), 1u);
}

TEST_F(SavedItemsRoadTest, ATilesHeartSavesAndForgetsWithoutOpeningTheItem) {
    useDocument(json::array({maya(), user(123, "Wren", "profile_wren")}));
    openBrowse();
    const std::string grid = visibleScreenClass();
    const std::size_t depth = stackDepth();
    EXPECT_EQ(heartNames(), (std::vector<std::string>{"Save Denim shorts", "Save Red flannel shirt", "Save Red midi dress"}));

    tapTileHeartOf("$7/day");
    EXPECT_EQ(visibleScreenClass(), grid) << "the heart's tap is not the tile's";
    EXPECT_EQ(stackDepth(), depth);
    EXPECT_EQ(savedInDocument(), json::array({1}));
    EXPECT_EQ(hearts(), (std::vector<std::string>{"\u2661", "\u2665", "\u2661"}));
    EXPECT_EQ(heartNames(), (std::vector<std::string>{"Save Denim shorts", "Forget Red flannel shirt", "Save Red midi dress"}));

    // The item's screen agrees, and the tile still opens it.
    expectOk(app().tapCell("myCollectionView", 1));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    EXPECT_EQ(textOn("saveHeartButton"), "\u2665");
    expectOk(app().tapBackButton());

    // Under "Saved", forgetting on the tile takes it off the grid at once.
    tapTileHeartOf("$16/day");
    tapAction("savedFilterClicked");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$7/day", "$16/day"}));
    tapTileHeartOf("$7/day");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$16/day"}));
    EXPECT_EQ(savedInDocument(), json::array({2}));
    EXPECT_EQ(visibleScreenClass(), grid);
}

TEST_F(SavedItemsRoadTest, AnOddListReadsWithoutHarmAndGoneItemsLeaveAtTheNextSave) {
    // Ids nobody has, a repeat, a text, a fraction: the document still reads.
    json wren = user(123, "Wren", "profile_wren");
    wren["saved"] = json::array({2, 999, 2, "3", 1.5, 1});
    useDocument(json::array({maya(), wren}));
    openBrowse();
    EXPECT_EQ(model::currentUser().saved, (std::vector<std::int64_t>{2, 999, 1}));
    EXPECT_EQ(hearts(), (std::vector<std::string>{"\u2661", "\u2665", "\u2665"}));
    tapAction("savedFilterClicked");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$7/day", "$16/day"}));

    // The next save (a heart) writes the list as read, less the id no closet holds.
    tapHeartOf("$7/day");
    EXPECT_EQ(savedInDocument(), json::array({2}));
    EXPECT_EQ(document().size(), 2u);
    const json doc = document();
    EXPECT_EQ((*shelltest::userEntry(doc, 101))["closet"].size(), 3u) << "the rest of the document is kept";
}

}  // namespace
}  // namespace screentest
