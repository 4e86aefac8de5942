// The closet screen on the whole app: its two tabs, the colours and fixed texts of their cells,
// and the two detail screens its cells open.

#include "ScreenTestSupport.h"

namespace screentest {
namespace {

// Wren owns a shirt at home and trousers Jonah borrowed, and borrows Maya's sundress.
json closetDocument() {
    // Each lent item is built once and put in two places, the owner's closet and the borrower's
    // borrowed list, so both entries agree. The last argument is the borrower: Wren (123) has the
    // sundress and Jonah (118) has the trousers.
    const json sundress = item(10, "Yellow sundress", 101, "dress_yellow_sundress", "M", 12, "dress", "0.6 mi", 123);
    const json trousers = item(2, "Mustard trousers", 123, "pant_yellow_corduroy", "M", 9.5, "pant", "0.3 mi", 118);
    return json::array({
        user(123, "Wren A.", "profile_wren",
             json::array({item(1, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi"), trousers}),
             json::array({sundress})),
        user(101, "Maya R.", "profile_maya", json::array({sundress})),
        user(118, "Jonah P.", "profile_jonah", json::array(), json::array({trousers})),
    });
}

class ClosetScreenTest : public ScreenTest {
protected:
    // The document must be in place before the boot. No tab is pressed, because the app comes up
    // on the closet tab with the lending segment showing.
    void openCloset() {
        useDocument(closetDocument());
        bootIntoTabs();
        ASSERT_EQ(visibleScreenClass(), "MainViewController");
        ASSERT_NE(app().screen("ClosetViewController"), nullptr);
    }
};

TEST_F(ClosetScreenTest, TheLendingTabGreysWhatIsOutOnLoan) {
    openCloset();
    EXPECT_EQ(textOn("profileName"), "Wren A.");
    EXPECT_EQ(imageNameOn("profilePicture"), "profile_wren");
    const auto cells = renderedCells("lendingCell");
    // A fatal check, since the loop below uses each cell's row as an index into the two expected
    // entries.
    ASSERT_EQ(cells.size(), 2u);
    struct Expected {
        std::string name, image, due, dueColour, background;
    };
    // An item at home has black text on white. One out on loan changes its due line, the colour of
    // that line and the cell's background together.
    const std::vector<Expected> expected = {
        {"White linen shirt", "shirt_white", "Not borrowed", black(), white()},
        {"Mustard trousers", "pant_yellow_corduroy", "1 day left", dueSoonRed(), outOnLoanGrey()},
    };
    for (std::size_t row = 0; row < cells.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(part(cells[row], "itemName")->text, expected[row].name);
        EXPECT_EQ(part(cells[row], "img_display")->imageName, expected[row].image);
        EXPECT_EQ(part(cells[row], "img_display")->borderWidth, 1);
        EXPECT_EQ(part(cells[row], "due_display")->text, expected[row].due);
        EXPECT_EQ(part(cells[row], "due_display")->textColor, expected[row].dueColour);
        EXPECT_EQ(cells[row].backgroundColor, expected[row].background);
        // The same cell size as a browse tile on a screen 375 points wide.
        EXPECT_NEAR(cells[row].frame.width(), 184.5, 1e-9);
        EXPECT_NEAR(cells[row].frame.height(), 239.85, 1e-9);
    }
}

TEST_F(ClosetScreenTest, TheBorrowingTabShowsFixedDueAndDistanceLinesAndThePrice) {
    openCloset();
    expectOk(app().selectSegment("tabPicker", 1));
    const auto cells = renderedCells("borrowingCell");
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_TRUE(renderedCells("lendingCell").empty());
    EXPECT_EQ(part(cells[0], "img_display")->imageName, "dress_yellow_sundress");
    // This line is fixed text: the sundress is stored at "0.6 mi", which its detail screen does
    // show. The due line is fixed as well, whereas the price comes from the item, with 12 written
    // as "12.0".
    EXPECT_EQ(part(cells[0], "dist_display")->text, "1.2 mi");
    EXPECT_EQ(part(cells[0], "due_display")->text, "Due in 10 days");
    EXPECT_EQ(part(cells[0], "due_display")->textColor, black());
    EXPECT_EQ(part(cells[0], "price_display")->text, "12.0");
    EXPECT_EQ(cells[0].backgroundColor, white());

    // The tab holds while the screen is away and comes back refreshed.
    pressTab(0);
    // Tab 1 is the closet. Coming back to it must keep the borrowing segment chosen rather than
    // fall back to lending.
    pressTab(1);
    EXPECT_EQ(renderedCells("borrowingCell").size(), 1u);
    EXPECT_TRUE(renderedCells("lendingCell").empty());
    expectOk(app().selectSegment("tabPicker", 0));
    EXPECT_EQ(renderedCells("lendingCell").size(), 2u);
}

// The segment and row say which cell to tap, with segment 0 for lending and 1 for borrowing. The
// maps go from outlet name to expected text or image name; an outlet left out of them is not
// checked, as with the size in the "OutOnLoan" case.
struct CellDetailCase {
    const char* name;
    int segment;
    int row;
    std::string screen;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::string> images;
};

class ClosetCellOpensDetail : public ClosetScreenTest, public ::testing::WithParamInterface<CellDetailCase> {};

TEST_P(ClosetCellOpensDetail, WithTheTappedItem) {
    const CellDetailCase& c = GetParam();
    openCloset();
    expectOk(app().selectSegment("tabPicker", c.segment));
    expectOk(app().tapCell("viewOfItems", c.row));
    // A fatal check, because the outlets read below belong to the expected screen.
    ASSERT_EQ(visibleScreenClass(), c.screen);
    for (const auto& [outlet, text] : c.texts) EXPECT_EQ(textOn(outlet), text) << outlet;
    for (const auto& [outlet, image] : c.images) EXPECT_EQ(imageNameOn(outlet), image) << outlet;
    auto* picture = dynamic_cast<platform::UIImageView*>(onScreen("profPic"));
    ASSERT_NE(picture, nullptr);
    // A radius of half the width makes a square picture round, and clipping is needed for the
    // image to be cut to that shape.
    EXPECT_DOUBLE_EQ(picture->layer().cornerRadius, picture->frame().width() * 0.5);
    EXPECT_TRUE(picture->clipsToBounds());
}

// Both lending cells open the same screen class, but the person shown depends on the loan: Wren
// for the shirt at home, Jonah for the trousers he borrowed. The borrowed sundress opens the other
// class and shows its owner, Maya. Each case's name becomes part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, ClosetCellOpensDetail,
    ::testing::Values(
        CellDetailCase{"AtHome", 0, 0, "BorrowedItemDetailViewController",
                       {{"distanceText", "Currently available"}, {"userName", "Owned by you"},
                        {"priceDetail", "$8.0/day"}, {"sizeDetail", "S"}, {"itemDescrip", "White linen shirt"}},
                       {{"itemImage", "shirt_white"}, {"profPic", "profile_wren"}}},
        CellDetailCase{"OutOnLoan", 0, 1, "BorrowedItemDetailViewController",
                       {{"distanceText", "Borrowed by"}, {"userName", "Jonah P."}, {"priceDetail", "$9.5/day"},
                        {"itemDescrip", "Mustard trousers"}},
                       {{"itemImage", "pant_yellow_corduroy"}, {"profPic", "profile_jonah"}}},
        CellDetailCase{"Borrowed", 1, 0, "LentItemViewController",
                       {{"daysLeft", "10 days left"}, {"userName", "Maya R."}, {"priceDisplay", "$12.0/day"},
                        {"distDisplay", "0.6 mi"}, {"sizeDetail", "M"}, {"itemDescrip", "Yellow sundress"}},
                       {{"imgDisplay", "dress_yellow_sundress"}, {"profPic", "profile_maya"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screentest
