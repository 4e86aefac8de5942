// Empty places say what they are and lead on: an empty closet tab, an empty borrowing tab with
// its way to the browse tab, a search that matches nothing with its way back to the whole
// list, a catalogue nobody lends in, and an empty news feed.

#include "ScreenTestSupport.h"

#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

// Wren (123) lends and borrows nothing; Maya (101) lends two things, or nothing at all.
json emptyDocument(bool mayaLends) {
    json maya = mayaLends ? json::array({item(2, "Red midi dress", 101, "dress_red_midi", "M", 12, "dress", "1.2 mi"),
                                        item(3, "Pink pleated skirt", 101, "skirt_pink_pleated", "XS", 8.5, "skirt", "0.7 mi")})
                          : json::array();
    return json::array({user(123, "Wren A.", "profile_wren"), user(101, "Maya R.", "profile_maya", maya)});
}

class EmptyStatesTest : public ScreenTest {
protected:
    bool shown(const std::string& outlet) {
        platform::UIView* view = onScreen(outlet);
        return view && !view->isHidden();
    }
    void search(const std::string& words) {
        expectOk(app().typeText("searchFieldText", words));
        expectOk(app().pressReturn("searchFieldText"));
    }
};

TEST_F(EmptyStatesTest, AnEmptyClosetSaysWhatToDoAndTheBorrowingTabLeadsToBrowse) {
    useDocument(emptyDocument(true));
    bootIntoTabs();
    EXPECT_TRUE(shown("emptyLabel"));
    EXPECT_EQ(textOn("emptyLabel"), "Nothing to lend yet. Tap the camera to add your first item.");
    EXPECT_FALSE(shown("emptyButton")) << "the camera button is the way on";

    expectOk(app().selectSegment("tabPicker", 1));
    EXPECT_EQ(textOn("emptyLabel"), "You haven't borrowed anything yet.");
    ASSERT_TRUE(shown("emptyButton"));
    EXPECT_EQ(textOn("emptyButton"), "Browse items");
    tapAction("browseItemsButton");
    EXPECT_EQ(tabs()->selectedIndex, 0);
    EXPECT_EQ(renderedCells("cell").size(), 2u) << "the browse tab shows what there is to borrow";
}

TEST_F(EmptyStatesTest, ASearchThatMatchesNothingCanBeClearedInOneTap) {
    useDocument(emptyDocument(true));
    bootIntoTabs();
    pressTab(0);
    EXPECT_FALSE(shown("emptyLabel"));
    search("zebra");
    EXPECT_TRUE(renderedCells("cell").empty());
    EXPECT_TRUE(shown("emptyLabel"));
    EXPECT_EQ(textOn("emptyLabel"), "No items match \"zebra\"");
    ASSERT_TRUE(shown("clearButton"));
    EXPECT_EQ(textOn("clearButton"), "Clear search and filters");

    tapAction("clearSearchButton");
    EXPECT_EQ(renderedCells("cell").size(), 2u);
    EXPECT_FALSE(shown("emptyLabel"));
    EXPECT_FALSE(shown("clearButton"));
    EXPECT_EQ(textOn("searchFieldText"), "");
    EXPECT_EQ(textOn("categoryButton"), "Category");
    EXPECT_EQ(textOn("filterButton"), "Size");
}

TEST_F(EmptyStatesTest, ACatalogueNobodyLendsInAndAnEmptyFeedSaySo) {
    useDocument(emptyDocument(false));
    bootIntoTabs();
    pressTab(0);
    EXPECT_TRUE(shown("emptyLabel"));
    EXPECT_EQ(textOn("emptyLabel"), "No one nearby is lending yet.");
    EXPECT_FALSE(shown("clearButton")) << "there is nothing to clear";

    pressTab(2);
    EXPECT_TRUE(shown("emptyLabel"));
    EXPECT_EQ(textOn("emptyLabel"),
              "No news yet. Borrow something, or add clothes for your neighbours to borrow: every loan shows here.")
        << "an empty feed says how news comes";
}

TEST_F(EmptyStatesTest, ScreensWithSomethingToShowSayNothingOfTheSort) {
    bootIntoTabs();  // the shipped document: Wren lends, borrows and has news
    EXPECT_FALSE(shown("emptyLabel"));
    expectOk(app().selectSegment("tabPicker", 1));
    EXPECT_FALSE(shown("emptyLabel"));
    EXPECT_FALSE(shown("emptyButton"));
    pressTab(0);
    EXPECT_FALSE(shown("emptyLabel"));
    pressTab(2);
    EXPECT_FALSE(shown("emptyLabel"));
}

}  // namespace
}  // namespace screentest
