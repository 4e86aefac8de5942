// The browse screen on the whole app: tile size, the three choice lists, the search bar and
// what a tile shows.

#include "ScreenTestSupport.h"

#include <functional>

#include "platform/ui/DropDown.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"

namespace screentest {
namespace {

// Wren (123) borrows Maya's sundress; the grid offers the four other items.
json browseDocument() {
    // One object serves as both the closet entry and the borrowed entry, so the two copies are
    // equal in every field, the borrower 123 included.
    const json sundress = item(10, "Yellow sundress", 101, "dress_yellow_sundress", "M", 11, "dress", "0.6 mi", 123);
    // Item 11 stores its distance as "1.2" while the others include "mi", so both forms pass
    // through the tile's distance text. Prices and distances are chosen to give different orders:
    // by price the ids run 13, 12, 11, 14, and by distance 14, 12, 11, 13.
    return json::array({
        user(123, "Wren A.", "profile_wren", json::array(), json::array({sundress})),
        user(101, "Maya R.", "profile_maya",
             json::array({sundress, item(11, "Red midi dress", 101, "dress_red_midi", "M", 12, "dress", "1.2"),
                          item(12, "Pink pleated skirt", 101, "skirt_pink_pleated", "XS", 8.5, "skirt", "0.7 mi")})),
        user(118, "Jonah P.", "profile_jonah",
             json::array({item(13, "Red running shorts", 118, "shorts_red", "L", 4, "shorts", "1.7 mi"),
                          item(14, "Light denim jacket", 118, "jacket_blue_denim", "M", 20, "jacket", "0.2 mi")})),
    });
}

class BrowseScreenTest : public ScreenTest {
protected:
    // The document must be in place before the app boots, since the grid is filled from it. The
    // screen size is a parameter for the tests that measure layout; the others take the default.
    void openBrowse(platform::CGSize screen = {375, 667}) {
        useDocument(browseDocument());
        bootIntoTabs(screen);
        pressTab(0);
        ASSERT_NE(app().screen("ProductBrowseViewController"), nullptr);
    }
    // Picture names stand for the items, as each item of browseDocument has its own; the result
    // follows the grid's order, so comparing it checks filter and sort together.
    std::vector<std::string> tileImages() {
        return column("cell", "productImage", &platform::RenderNode::imageName);
    }
};

struct TileSizeCase {
    double screenWidth;
    double width;
    double height;
};

class BrowseTileSize : public BrowseScreenTest, public ::testing::WithParamInterface<TileSizeCase> {};

TEST_P(BrowseTileSize, TilesAreALittleUnderHalfTheScreenWide) {
    openBrowse({GetParam().screenWidth, 667});
    const auto tiles = renderedCells("cell");
    // Without this, an empty grid would pass, as the loop below would check nothing.
    ASSERT_FALSE(tiles.empty());
    for (const auto& tile : tiles) {
        EXPECT_NEAR(tile.frame.width(), GetParam().width, 1e-9);
        EXPECT_NEAR(tile.frame.height(), GetParam().height, 1e-9);
    }
}

// Both cases follow from 6 points taken off the width, the rest halved, and a height of 1.3 times
// the tile's width: (375 - 6) / 2 = 184.5 and 184.5 * 1.3 = 239.85; (320 - 6) / 2 = 157 and 157 *
// 1.3 = 204.1.
INSTANTIATE_TEST_SUITE_P(Screens, BrowseTileSize,
                         ::testing::Values(TileSizeCase{375, 184.5, 239.85}, TileSizeCase{320, 157, 204.1}));

// The columns of the button's arrow picture that hold ink, in the button's own points.
std::pair<double, double> drawnArrowColumns(const platform::UIButton& button) {
    // The button must have an image view whose image has pixels, since each is dereferenced here.
    const platform::UIImageView& view = *button.imageView();
    const auto pixels = view.image()->pixels();
    // The bounds start crossed over, so the first inked pixel sets both. A picture without ink
    // would leave them crossed, giving a left edge at the view's right side and a right edge at
    // its left.
    int first = pixels->width;
    int last = -1;
    for (int y = 0; y < pixels->height; ++y) {
        for (int x = 0; x < pixels->width; ++x) {
            // Pixels lie row by row with four bytes each, and the fourth is alpha, so a pixel
            // counts as ink unless it is fully transparent. In a picture 10 wide, x = 3 and y = 2
            // read byte (2 * 10 + 3) * 4 + 3 = 95.
            if (pixels->rgba[(std::size_t(y) * pixels->width + x) * 4 + 3] == 0) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    // The picture fills its view (aspect fit, same aspect); its columns scale to the view.
    const double scale = view.frame().width() / pixels->width;
    // One is added to the last column to reach its right edge. A picture 20 pixels wide in a view
    // 10 points wide has scale 0.5, so ink in columns 4 to 15 spans 2 to 8 points from the view's
    // left side.
    return {view.frame().minX() + first * scale, view.frame().minX() + (last + 1) * scale};
}

class ChoiceButtonFit : public BrowseScreenTest, public ::testing::WithParamInterface<double> {};

// On every phone width the three choice buttons show their whole title and their arrow, each
// clear of the button's border and of each other.
TEST_P(ChoiceButtonFit, TitleAndArrowFitInsideTheButton) {
    openBrowse({GetParam(), 667});
    constexpr double kClear = 2;  // the 1-point border and a point of air
    for (const char* outlet : {"categoryButton", "filterButton", "sortByButton"}) {
        SCOPED_TRACE(outlet);
        auto* button = dynamic_cast<platform::UIButton*>(onScreen(outlet));
        ASSERT_NE(button, nullptr);
        const platform::CGRect title = button->titleLabel()->frame();
        // A label narrower than its intrinsic width would cut its text short, so equal widths mean
        // that the whole title is drawn.
        EXPECT_DOUBLE_EQ(title.width(), button->titleLabel()->intrinsicContentSize().width) << "the title is whole";
        EXPECT_GE(title.minX(), kClear);
        // The ink is measured rather than the image view's frame, because transparent margins in
        // the picture may overlap the title or the border without being seen.
        const auto [arrowLeft, arrowRight] = drawnArrowColumns(*button);
        EXPECT_GT(arrowLeft, title.maxX() + kClear) << "the arrow comes after the title";
        EXPECT_LE(arrowRight, button->bounds().width() - kClear) << "the arrow ends inside the button";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ChoiceButtonFit, ::testing::Values(320.0, 375.0, 414.0));

// One person's run through the lists: each step opens a list, picks a row, and the line, the
// button titles and the grid follow.
struct ChoiceStep {
    // The first two fields are the input, the action to tap and the row counted from 0; the rest
    // is what must show after the pick.
    const char* buttonAction;
    int row;
    std::string showing;
    std::string categoryTitle;
    std::string sizeTitle;
    std::vector<std::string> images;  // the grid, in order
};

// The steps build on each other: a choice stays in force until its own list is used again, so
// their order matters and none can be moved or dropped alone.
TEST_F(BrowseScreenTest, ChoiceListsSetTheQueryAndTheTitles) {
    openBrowse();
    // Both titles are read before any choice. The size button keeps its first title until a size
    // is picked, while the sort button is expected to keep its own through every step.
    const std::string startSize = textOn("filterButton");
    const std::string sortTitle = textOn("sortByButton");
    EXPECT_EQ(tileImages(), (std::vector<std::string>{"shorts_red", "skirt_pink_pleated", "dress_red_midi",
                                                      "jacket_blue_denim"}));

    // Size M leaves the items at 12 and 20, and the high-to-low sort then turns them round. Size
    // "All" brings back the other two with that sort still on: 20, 12, 8.5, 4. The distance sort
    // ends with 0.2, 0.7, 1.2, 1.7.
    const std::vector<ChoiceStep> steps = {
        {"categoryClicked", 4, "Showing: Dresses", "Dresses", startSize, {"dress_red_midi"}},
        {"categoryClicked", 5, "Showing: All Items", "All items", startSize,
         {"shorts_red", "skirt_pink_pleated", "dress_red_midi", "jacket_blue_denim"}},
        {"filterClicked", 2, "Showing: All Items", "All items", "M", {"dress_red_midi", "jacket_blue_denim"}},
        {"sortByClicked", 1, "Showing: All Items", "All items", "M", {"jacket_blue_denim", "dress_red_midi"}},
        {"filterClicked", 5, "Showing: All Items", "All items", "All",
         {"jacket_blue_denim", "dress_red_midi", "skirt_pink_pleated", "shorts_red"}},
        {"sortByClicked", 2, "Showing: All Items", "All items", "All",
         {"jacket_blue_denim", "skirt_pink_pleated", "dress_red_midi", "shorts_red"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.buttonAction) + " row " + std::to_string(step.row));
        tapAction(step.buttonAction);
        expectOk(app().chooseDropDownRow(step.row));
        EXPECT_EQ(textOn("showingLabel"), step.showing);
        EXPECT_EQ(textOn("categoryButton"), step.categoryTitle);
        EXPECT_EQ(textOn("filterButton"), step.sizeTitle);
        EXPECT_EQ(textOn("sortByButton"), sortTitle);
        EXPECT_EQ(tileImages(), step.images);
    }
}

TEST_F(BrowseScreenTest, ListsOpenUnderTheirButtonsWithTheirTexts) {
    openBrowse();
    struct Case {
        const char* action;
        const char* button;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"categoryClicked", "categoryButton", {"Shirts", "Pants", "Skirts", "Shorts", "Dresses", "All items"}},
        {"filterClicked", "filterButton", {"XS", "S", "M", "L", "XL", "All"}},
        {"sortByClicked", "sortByButton", {"Price: Low to high", "Price: High to low", "Distance: Low to high"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        tapAction(c.action);
        // Rendered while the list is open, as the tree holds a drop-down only then.
        const host::RenderTree tree = app().render();
        ASSERT_TRUE(tree.dropDown.has_value());
        EXPECT_EQ(tree.dropDown->rows, c.rows);
        EXPECT_EQ(tree.dropDown->rowHeight, 60);
        EXPECT_EQ(tree.dropDown->fontSize, 17);
        const platform::UIView* button = onScreen(c.button);
        ASSERT_NE(button, nullptr);
        // The list's frame is compared in window coordinates, so the button's corner is converted
        // first. The list must start exactly at the button's lower edge and share its left edge.
        const platform::CGPoint origin = button->convertPointToWindow({0, 0});
        EXPECT_DOUBLE_EQ(tree.dropDown->frame.minY(), origin.y + button->bounds().height());
        EXPECT_DOUBLE_EQ(tree.dropDown->frame.minX(), origin.x);
        // Closed by hand because no row is picked; otherwise this list would still be open when
        // the next button is tapped.
        platform::DropDown::hideVisible();
    }
}

TEST_F(BrowseScreenTest, TheSearchAppliesOnlyWhenEditingEnds) {
    struct Case {
        const char* name;
        std::function<host::EventResult(host::HeadlessDriver&)> finish;
    };
    // Both ways of ending the edit must lead to the same result, so they share one body and differ
    // only in this call.
    const std::vector<Case> cases = {
        {"leaving the field", [](host::HeadlessDriver& d) { return d.endEditing("searchFieldText"); }},
        {"the search key", [](host::HeadlessDriver& d) { return d.pressReturn("searchFieldText"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The search words outlive a single app, so without the reset the second round would start
        // with "red" already applied and fail the count of four.
        shell::resetAppValues();  // a fresh app each round
        openBrowse();
        expectOk(app().typeText("searchFieldText", "red"));
        EXPECT_EQ(tileImages().size(), 4u) << "typing alone must not filter";
        expectOk(c.finish(app()));
        // The lower-case word finds "Red running shorts" and "Red midi dress", whose names start
        // with a capital, and the price order of 4 before 12 still holds.
        EXPECT_EQ(tileImages(), (std::vector<std::string>{"shorts_red", "dress_red_midi"}));
        EXPECT_TRUE(app().printed("[\"red\"]"));
    }
}

TEST_F(BrowseScreenTest, ATileShowsItsPriceAndItsDistanceOnce) {
    openBrowse();
    // Whole prices show no decimals and 8.5 keeps just the one it needs.
    EXPECT_EQ(column("cell", "productPrice"), (std::vector<std::string>{"$4/day", "$8.5/day", "$12/day", "$20/day"}));
    // The third tile is the item stored as "1.2": it gains the unit, while the others, stored with
    // "mi", must not get it twice.
    EXPECT_EQ(column("cell", "productDistance"),
              (std::vector<std::string>{"1.7 mi", "0.7 mi", "1.2 mi", "0.2 mi"}));
    for (const auto& tile : renderedCells("cell")) {
        EXPECT_EQ(tile.backgroundColor, white());
        EXPECT_EQ(part(tile, "productImage")->borderWidth, 1);
        EXPECT_EQ(part(tile, "productImage")->contentMode, platform::contentModeName(0));
    }
}

// Items lacking what a tile shows are drawn without it; one without an integer id opens nothing.
TEST_F(BrowseScreenTest, ItemsLackingPartsShowWithoutThemAndNeverCrash) {
    // Has neither picture nor distance. It gets a valid integer id further down, which is what
    // lets its tile open the detail.
    json bare = json{{"name", "Bare item"}, {"owner", 118}, {"size", "M"}, {"category", "shirt"}, {"price", 3}};
    json noId = item(0, "No id", 118, "shorts_red", "M", 5, "shorts", "1.0 mi");
    noId.erase("item_id");
    json textId = item(0, "Text id", 118, "tee_orange", "M", 6, "shirt", "1.0 mi");
    textId["item_id"] = "31";
    // A text in place of the number leaves the tile without a price, and the item sorts behind all
    // those that have one.
    json priceless = item(33, "Priceless", 118, "shirt_white", "M", 0, "shirt", "1.1 mi");
    priceless["price"] = "free";
    bare["item_id"] = 32;
    useDocument(json::array({user(123, "Wren A.", "profile_wren"),
                             user(118, "Jonah P.", "profile_jonah", json::array({bare, noId, textId, priceless}))}));
    bootIntoTabs();
    pressTab(0);
    // Price order puts the priceless item last.
    EXPECT_EQ(column("cell", "productPrice"), (std::vector<std::string>{"$3/day", "$5/day", "$6/day", ""}));
    // The missing picture gives an empty name in row 0, and the other rows keep theirs, so one
    // incomplete item does not shift or blank its neighbours.
    EXPECT_EQ(column("cell", "productImage", &platform::RenderNode::imageName),
              (std::vector<std::string>{"", "shorts_red", "tee_orange", "shirt_white"}));
    EXPECT_EQ(column("cell", "productDistance"), (std::vector<std::string>{"", "1.0 mi", "1.0 mi", "1.1 mi"}));

    // By price, row 1 is the item without an id and row 2 the one whose id is the text "31". The
    // tap itself succeeds on both, but the screen stays.
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        expectOk(app().tapCell("myCollectionView", row));
        EXPECT_EQ(visibleScreenClass(), "MainViewController");
    }
    // The counterpart: an integer id is enough to open the detail, even with picture and distance
    // lacking.
    expectOk(app().tapCell("myCollectionView", 0));
    EXPECT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
}

}  // namespace
}  // namespace screentest
