// The filters sheet and the chips that say what narrows the list, on the whole app: colours
// and a highest price applied together, a chip taken off, a price that cannot be one, and the
// category, size and order chips that put the screen's own texts back.

#include "ScreenTestSupport.h"

#include "browse/BrowseState.h"
#include "platform/ui/UIButton.h"

namespace screentest {
namespace {

class FiltersRoadTest : public ScreenTest {
protected:
    // Maya (101) lends four pieces; Wren (123) is signed in.
    void SetUp() override {
        ScreenTest::SetUp();
        json closet = json::array({item(1, "Red flannel shirt", 101, "shirt_red_plaid", "L", 7, "shirt", "0.6 mi"),
                                   item(2, "Red midi dress", 101, "dress_red", "M", 16, "dress", "0.6 mi"),
                                   item(3, "Denim shorts", 101, "shorts_denim", "M", 5, "shorts", "3.2 mi"),
                                   item(4, "Striped navy shirt", 101, "shirt_navy", "S", 6, "shirt", "1.3 mi")});
        closet[2]["color"] = "blue";
        closet[3]["color"] = "navy";
        useDocument(json::array({user(101, "Maya R.", "profile_maya", closet), user(123, "Wren", "profile_wren")}));
        bootIntoTabs();
        pressTab(0);
    }
    // The tiles' prices tell the four pieces apart.
    std::vector<std::string> shownPrices() { return column("cell", "productPrice"); }
    // The chips' titles, in order ("Clear all" last when there are any).
    std::vector<std::string> chips() {
        std::vector<std::string> titles;
        platform::UIView* row = onScreen("activeFiltersView");
        if (!row || !row->isShownOnScreen()) return titles;
        for (const auto& view : row->subviews()) {
            if (auto* chip = dynamic_cast<platform::UIButton*>(view.get())) titles.push_back(chip->titleLabel()->text());
        }
        return titles;
    }
    bool sheetOpen() { return onScreen("filtersSheet")->isShownOnScreen(); }
};

TEST_F(FiltersRoadTest, ColoursAndAHighestPriceNarrowTogetherAndAChipTakesOneOff) {
    EXPECT_EQ(shownPrices().size(), 4u);
    EXPECT_TRUE(chips().empty());
    tapAction("filtersSheetClicked");
    ASSERT_TRUE(sheetOpen());
    // The colours on offer, as the catalogue has them.
    for (const char* colour : {"Blue", "Navy", "Red"}) EXPECT_NE(app().findByText(colour), nullptr) << colour;
    expectOk(app().tapText("Red"));
    expectOk(app().tapText("Navy"));
    expectOk(app().typeText("maxPriceField", "8"));
    expectOk(app().selectSegment("distancePicker", 1));  // 2 mi
    tapAction("applyFilters");
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$6/day", "$7/day"}));
    EXPECT_EQ(chips(), (std::vector<std::string>{"Navy \u00d7", "Red \u00d7", "Up to $8/day \u00d7",
                                                 "Within 2 mi \u00d7", "Clear all"}));
    EXPECT_EQ(textOn("showingLabel"), "Showing: All Items") << "the line keeps its own text";

    expectOk(app().tapText("Navy \u00d7"));
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$7/day"}));
    EXPECT_EQ(browse::colorFilter(), (std::vector<std::string>{"red"}));

    // The sheet opens again with what is in force; Cancel changes nothing.
    tapAction("filtersSheetClicked");
    EXPECT_EQ(textOn("maxPriceField"), "8");
    expectOk(app().tapText("Red"));
    tapAction("cancelFilters");
    EXPECT_EQ(browse::colorFilter(), (std::vector<std::string>{"red"}));

    expectOk(app().tapText("Clear all"));
    EXPECT_TRUE(chips().empty());
    EXPECT_EQ(shownPrices().size(), 4u);
}

TEST_F(FiltersRoadTest, APriceThatCannotBeOneKeepsTheSheetOpenAndSaysWhy) {
    struct Case {
        const char* typed;
        const char* sentence;
    } cases[] = {
        {"abc", "Enter a price in dollars, like 12 or 7.50."},
        {"-1", "A price cannot be below $0."},
        {"1e400", "That price is too large."},
    };
    tapAction("filtersSheetClicked");
    for (const Case& c : cases) {
        expectOk(app().typeText("maxPriceField", c.typed));
        tapAction("applyFilters");
        EXPECT_TRUE(sheetOpen()) << c.typed;
        EXPECT_EQ(textOn("priceProblemLabel"), c.sentence) << c.typed;
        EXPECT_FALSE(browse::maxPriceFilter().has_value()) << c.typed;
    }
    expectOk(app().typeText("maxPriceField", " $6 "));
    tapAction("applyFilters");
    EXPECT_FALSE(sheetOpen());
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$5/day", "$6/day"}));
}

TEST_F(FiltersRoadTest, CategorySizeAndOrderChipsPutTheScreensOwnTextsBack) {
    tapAction("categoryClicked");
    expectOk(app().chooseDropDownRow(0));  // Shirts
    tapAction("filterClicked");
    expectOk(app().chooseDropDownRow(1));  // S
    tapAction("sortByClicked");
    expectOk(app().chooseDropDownRow(1));  // Price: High to low
    EXPECT_EQ(textOn("showingLabel"), "Showing: Shirts");
    EXPECT_EQ(chips(), (std::vector<std::string>{"Shirts \u00d7", "Size S \u00d7", "Price: High to low \u00d7",
                                                 "Clear all"}));
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$6/day"}));

    expectOk(app().tapText("Shirts \u00d7"));
    EXPECT_EQ(textOn("showingLabel"), "Showing: All Items");
    EXPECT_EQ(textOn("categoryButton"), "All items");
    expectOk(app().tapText("Size S \u00d7"));
    EXPECT_EQ(textOn("filterButton"), "All");
    EXPECT_EQ(shownPrices(), (std::vector<std::string>{"$16/day", "$7/day", "$6/day", "$5/day"}));
    expectOk(app().tapText("Price: High to low \u00d7"));
    EXPECT_EQ(browse::sortIndex(), browse::kPriceLowToHigh);
    EXPECT_EQ(textOn("sortByButton"), "Sort by") << "the sort button keeps its title";
    EXPECT_TRUE(chips().empty());
}

}  // namespace
}  // namespace screentest
