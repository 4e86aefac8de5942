// The news feed on the whole app: its rows, their colours (recycled cells included), rows about
// people the document does not know, saved photos, and the detail screen each row opens.

#include "ScreenTestSupport.h"

#include "platform/foundation/FileURL.h"
#include "platform/ui/UITableView.h"

namespace screentest {
namespace {

// Wren borrows Maya's sundress and a coat from someone the document does not know; Jonah and
// the unknown person borrow two of Wren's items, and her shirt is at home.
json newsDocument() {
    // Maya's sundress is listed both in her closet and in Wren's borrowed list. The coat's owner,
    // 999, has no user entry, so the coat sits only in Wren's borrowed list.
    const json sundress = item(10, "Yellow sundress", 101, "dress_yellow_sundress", "M", 11, "dress", "0.6 mi", 123);
    const json coat = item(20, "Mystery coat", 999, "jacket_grey_coat", "L", 18, "jacket", "9.9 mi", 123);
    // The last argument of item() is the borrower's id, and the shirt leaves it out because it is
    // at home. Jonah's entry lists no loans, so his row can only come from the 118 on Wren's
    // trousers.
    return json::array({
        user(123, "Wren A.", "profile_wren",
             json::array({item(1, "Mustard trousers", 123, "pant_yellow_corduroy", "M", 9.5, "pant", "0.3 mi", 118),
                          item(2, "White linen shirt", 123, "shirt_white", "S", 8, "shirt", "0.3 mi"),
                          item(3, "Black slip dress", 123, "dress_black_slip", "S", 14, "dress", "0.4 mi", 999)}),
             json::array({sundress, coat})),
        user(101, "Maya R.", "profile_maya", json::array({sundress})),
        user(118, "Jonah P.", "profile_jonah"),
    });
}

class NewsScreenTest : public ScreenTest {
protected:
    // The document has to be in place before the boot, so each test hands its users over here
    // rather than changing them later. The function returns void because ASSERT_NE needs that.
    void openNews(const json& users) {
        useDocument(users);
        bootIntoTabs();
        pressTab(2);
        ASSERT_NE(app().screen("NewsViewController"), nullptr);
    }
};

TEST_F(NewsScreenTest, RowsTellWhoHasWhat) {
    openNews(newsDocument());
    struct Row {
        std::string message, profile, distance, productImage, profileImage, background;
    };
    // Borrowed items come first, then lent ones, each group in document order; the shirt at home
    // gets no row, so five items give four rows. The first two distances are the feed's own, not
    // the items' 0.6 and 9.9 mi, while lent rows show the item's distance. An unknown person
    // leaves an empty name, hence the stray space in "to " and " borrowed", and the item's picture
    // stands in for the profile picture.
    const std::vector<Row> expected = {
        {"You have 10 days left to return \"Yellow sundress\" to Maya R.", "Maya R.", "1.2 mi",
         "dress_yellow_sundress", "profile_maya", white()},
        {"You have 10 days left to return \"Mystery coat\" to ", "", "0.8 mi", "jacket_grey_coat",
         "jacket_grey_coat", white()},
        {"Jonah P. borrowed \"Mustard trousers\" from your closet", "Jonah P.", "0.3 mi", "pant_yellow_corduroy",
         "profile_jonah", outOnLoanGrey()},
        {" borrowed \"Black slip dress\" from your closet", "", "0.4 mi", "dress_black_slip", "dress_black_slip",
         outOnLoanGrey()},
    };
    const auto cells = renderedCells("cell");
    // Stops here on a wrong count, because the loop indexes expected by the cell's position.
    ASSERT_EQ(cells.size(), expected.size());
    for (std::size_t row = 0; row < cells.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(part(cells[row], "message")->text, expected[row].message);
        EXPECT_EQ(part(cells[row], "profile")->text, expected[row].profile);
        EXPECT_EQ(part(cells[row], "distance")->text, expected[row].distance);
        EXPECT_EQ(part(cells[row], "productImg")->imageName, expected[row].productImage);
        const platform::RenderNode* picture = part(cells[row], "profileImg");
        EXPECT_EQ(picture->imageName, expected[row].profileImage);
        // A radius of half the width, together with clipping, is what makes a square picture
        // round.
        EXPECT_DOUBLE_EQ(picture->cornerRadius, picture->frame.width() * 0.5);
        EXPECT_TRUE(picture->clipsToBounds);
        EXPECT_EQ(cells[row].backgroundColor, expected[row].background);
    }
}

TEST_F(NewsScreenTest, TheFifthBorrowedRowShowsTheItemsOwnDistance) {
    json borrowed = json::array();
    for (int i = 0; i < 5; ++i) {
        // The items' own distances run from "0.5 mi" to "4.5 mi", so none equals one of the feed's
        // fixed distances.
        borrowed.push_back(item(10 + i, "Item " + std::to_string(i), 101, "shirt_blue", "M", 5, "shirt",
                                std::to_string(i) + ".5 mi", 123));
    }
    openNews(json::array({user(123, "Wren A.", "profile_wren", json::array(), borrowed),
                          user(101, "Maya R.", "profile_maya", borrowed)}));
    // The first four rows take the fixed distances by position. The fifth, i = 4, has none left
    // and falls back to its own "4.5 mi".
    EXPECT_EQ(column("cell", "distance"),
              (std::vector<std::string>{"1.2 mi", "0.8 mi", "2 mi", "2.4 mi", "4.5 mi"}));
}

// Scrolling away and back hands the borrowed rows cells that showed lent-out rows.
TEST_F(NewsScreenTest, RecycledCellsShowTheirOwnRowsColour) {
    json borrowed = json::array();
    json closet = json::array();
    for (int i = 0; i < 3; ++i) {
        borrowed.push_back(item(10 + i, "Borrowed " + std::to_string(i), 101, "shirt_blue", "M", 5, "shirt", "1 mi", 123));
    }
    for (int i = 0; i < 6; ++i) {
        // Borrower 101 makes these lent-out rows. With the three borrowed ones before them the
        // feed has nine rows, 0 to 2 white and 3 to 8 grey.
        closet.push_back(item(20 + i, "Lent " + std::to_string(i), 123, "shirt_white", "M", 5, "shirt", "1 mi", 101));
    }
    openNews(json::array({user(123, "Wren A.", "profile_wren", closet, borrowed),
                          user(101, "Maya R.", "profile_maya", borrowed)}));
    auto* table = dynamic_cast<platform::UITableView*>(app().findByOutlet("myTableView"));
    ASSERT_NE(table, nullptr);
    // The furthest scroll offset: the height of all nine rows less the visible height. With rows
    // of 100 and a view of 500 it would be 400, more than the 300 that the three borrowed rows
    // take up, so they would be fully out of sight.
    const double bottom = 9 * table->rowHeight() - table->bounds().height();
    ASSERT_GT(bottom, 3 * table->rowHeight()) << "the first rows must leave the screen";

    expectOk(app().scroll("myTableView", {0, bottom}));
    expectOk(app().scroll("myTableView", {0, 0}));
    const auto cells = renderedCells("cell");
    // At least four cells are needed for both colours to be checked, as row 3 is the first lent
    // one.
    ASSERT_GE(cells.size(), 4u);
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.row);
        EXPECT_EQ(cell.backgroundColor, cell.row < 3 ? white() : outOnLoanGrey());
    }
}

// One tap on the feed: the row, the screen class it must open, and the expected text by outlet
// name. The name becomes the test's suffix, so it must be unique and hold only letters, digits or
// underscores.
struct RowCase {
    const char* name;
    int row;
    std::string screen;
    std::map<std::string, std::string> texts;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from the fixture.
class NewsRowOpensDetail : public NewsScreenTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(NewsRowOpensDetail, OfThatItem) {
    openNews(newsDocument());
    expectOk(app().tapCell("myTableView", GetParam().row));
    ASSERT_EQ(visibleScreenClass(), GetParam().screen);
    for (const auto& [outlet, text] : GetParam().texts) EXPECT_EQ(textOn(outlet), text) << outlet;
}

// Row 0 is the borrowed sundress; row 2 is the first lent item, after the two borrowed rows. The
// class names read the other way round: what Wren borrowed opens LentItemViewController, what she
// lent opens BorrowedItemDetailViewController.
INSTANTIATE_TEST_SUITE_P(
    Screens, NewsRowOpensDetail,
    ::testing::Values(RowCase{"Borrowed", 0, "LentItemViewController",
                              {{"itemDescrip", "Yellow sundress"}, {"userName", "Maya R."}, {"daysLeft", "10 days left"}}},
                      RowCase{"LentOut", 2, "BorrowedItemDetailViewController",
                              {{"itemDescrip", "Mustard trousers"}, {"distanceText", "Borrowed by"}, {"userName", "Jonah P."}}}),
    [](const auto& info) { return std::string(info.param.name); });

// An item whose picture is a saved photo shows that photo in the feed and on its detail screen.
TEST_F(NewsScreenTest, SavedPhotosShowInTheFeedAndTheDetail) {
    // The copy goes under the app's documents and its file URL takes the place of a picture name
    // in the item. Called without options, copy_file fails if the target already exists.
    const fs::path photo = documents() / "SavedImage7";
    fs::copy_file(fs::path(LENDROBE_RESOURCES_DIR) / "SamplePhotos" / "jeans-on-bed.jpg", photo);
    const auto url = platform::fileURLFromPath(photo);
    ASSERT_TRUE(url.has_value());
    const json jeans = item(30, "Jeans", 101, *url, "M", 6, "pant", "0.6 mi", 123);
    openNews(json::array({user(123, "Wren A.", "profile_wren", json::array(), json::array({jeans})),
                          user(101, "Maya R.", "profile_maya", json::array({jeans}))}));
    const auto cells = renderedCells("cell");
    ASSERT_EQ(cells.size(), 1u);
    const std::string feedImage = part(cells[0], "productImg")->imageId;
    // Searching from position 0 makes rfind a test for the prefix. "px:none" has that prefix too,
    // so it needs a check of its own.
    EXPECT_EQ(feedImage.rfind("px:", 0), 0u) << feedImage;
    EXPECT_NE(feedImage, "px:none");

    expectOk(app().tapCell("myTableView", 0));
    ASSERT_EQ(visibleScreenClass(), "LentItemViewController");
    auto* detailImage = dynamic_cast<platform::UIImageView*>(onScreen("imgDisplay"));
    ASSERT_NE(detailImage, nullptr);
    ASSERT_NE(detailImage->image(), nullptr);
    // Equal content ids show that the detail screen draws the same picture as the feed, not just
    // some picture.
    EXPECT_EQ(detailImage->image()->contentId(), feedImage);
}

}  // namespace
}  // namespace screentest
