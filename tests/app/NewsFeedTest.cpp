/*
 * Builds the news rows of the signed-in user for a given day and opens the detail screen for a
 * chosen row. Items the user has borrowed come first, each with the days left to return it, then
 * items from the user's own closet that are out on loan. The other person's name and picture are
 * looked up in the shared user list by id. Building also sets the current user from that list, and
 * selectRow depends on it: it uses the row's kind and item id to fill the shared item list and
 * selected id.
 */
#include "AppTestFixture.h"
#include "model/Today.h"
#include "news/NewsFeed.h"

namespace {

using apptest::makeItem;
using apptest::makeUser;

// A missing picture becomes "(none)", so a failed check prints a readable name instead of
// following a null pointer.
std::string imageName(const platform::UIImagePtr& image) {
    return image ? image->catalogueName() : "(none)";
}

class NewsFeed : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Pictures are found by catalogue name, so the names carried by the test items and by
        // users 7 and 9 must be registered before a feed is built.
        addCatalogueImages({"item1", "item2", "item3", "item4", "item5", "item6", "user7", "user9"});
    }

    // The item is taken by value and handed back changed. Both fields are set together, since the
    // flag says that the item is out and the id says who has it.
    static model::Item lentTo(model::Item item, std::int64_t borrower) {
        item.borrowed = true;
        item.borrowed_by = borrower;
        return item;
    }
};

// Each borrowed row counts to its own due date; a loan without one keeps the ten days.
TEST_F(NewsFeed, BorrowedRowsCountTheDaysToTheirOwnDueDate) {
    auto dress = lentTo(makeItem(1, 7, "Dress"), 123);
    // Counted from 2026-12-19, this date is 7 days ahead and the one for the jeans is 2 days
    // behind. The hat has no date and falls back to ten days.
    dress.due = "2026-12-26";
    auto jeans = lentTo(makeItem(2, 7, "Jeans"), 123);
    jeans.due = "2026-12-17";
    auto old = lentTo(makeItem(3, 7, "Hat"), 123);
    startWith({makeUser(7, "Orla"), makeUser(123, "Wren", {}, {dress, jeans, old})});

    const auto rows = news::buildNewsFeed(model::parseIsoDate("2026-12-19").value());

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].message, "You have 7 days left to return \"Dress\" to Orla");
    EXPECT_EQ(rows[1].message, "You are 2 days late to return \"Jeans\" to Orla");
    EXPECT_EQ(rows[2].message, "You have 10 days left to return \"Hat\" to Orla");
}

TEST_F(NewsFeed, NothingBorrowedOrLentGivesNoRows) {
    startWith({makeUser(123, "Wren", {makeItem(1, 123, "Coat")}), makeUser(7, "Orla")});
    EXPECT_TRUE(news::buildNewsFeed(model::today()).empty());
}

TEST_F(NewsFeed, BorrowedRowsComeFirstThenLentOutRows) {
    auto jeans = lentTo(makeItem(2, 7, "Jeans"), 123);
    // The second borrowed row shows a fixed "0.8 mi", so this unlike value proves that the item's
    // own distance is ignored there. The lent-out coat does show its own "0.4 mi".
    jeans.distance = "9 mi";
    auto coat = lentTo(makeItem(5, 123, "Coat"), 9);
    coat.distance = "0.4 mi";
    startWith({makeUser(7, "Orla"), makeUser(9, "Bea"),
               makeUser(123, "Wren", {makeItem(4, 123, "Scarf"), coat},
                        {lentTo(makeItem(1, 7, "Dress"), 123), jeans})});

    const auto rows = news::buildNewsFeed(model::today());

    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].message, "You have 10 days left to return \"Dress\" to Orla");
    EXPECT_EQ(rows[0].borrowed, true);
    EXPECT_EQ(rows[0].item_id, 1);
    EXPECT_EQ(rows[0].profile, "Orla");
    EXPECT_EQ(imageName(rows[0].productImage), "item1");
    EXPECT_EQ(imageName(rows[0].profileImage), "user7");
    EXPECT_EQ(rows[0].distance, "1.2 mi");
    EXPECT_EQ(rows[1].distance, "0.8 mi") << "the row's place, not the item's own distance";
    EXPECT_EQ(rows[1].item_id, 2);

    EXPECT_EQ(rows[2].message, "Bea borrowed \"Coat\" from your closet");
    EXPECT_EQ(rows[2].borrowed, false);
    EXPECT_EQ(rows[2].item_id, 5);
    EXPECT_EQ(rows[2].profile, "Bea");
    EXPECT_EQ(imageName(rows[2].productImage), "item5");
    EXPECT_EQ(imageName(rows[2].profileImage), "user9");
    EXPECT_EQ(rows[2].distance, "0.4 mi");
}

TEST_F(NewsFeed, UnknownPeopleLeaveAnEmptyNameAndTheItemsPicture) {
    // Neither 55 nor 66 is in the user list. The rows are still built, with an empty name in the
    // message and the item's picture in place of the person's.
    startWith({makeUser(123, "Wren", {lentTo(makeItem(2, 123, "Coat"), 55)},
                        {lentTo(makeItem(1, 66, "Dress"), 123)})});

    const auto rows = news::buildNewsFeed(model::today());

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].message, "You have 10 days left to return \"Dress\" to ");
    EXPECT_EQ(rows[0].profile, "");
    EXPECT_EQ(imageName(rows[0].profileImage), "item1");
    EXPECT_EQ(rows[1].message, " borrowed \"Coat\" from your closet");
    EXPECT_EQ(rows[1].profile, "");
    EXPECT_EQ(imageName(rows[1].profileImage), "item2");
}

TEST_F(NewsFeed, MissingPicturesStayEmpty) {
    auto stranger = makeUser(7, "Orla");
    // Orla is in the list, so her name is still shown; it is her picture that the catalogue lacks.
    // The item's picture is missing too, so both pointers stay null.
    stranger.profPic = "nobody-has-this";
    auto item = lentTo(makeItem(1, 7, "Dress"), 123);
    item.image = "no-such-image";
    startWith({stranger, makeUser(123, "Wren", {}, {item})});

    const auto rows = news::buildNewsFeed(model::today());

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].productImage, nullptr);
    EXPECT_EQ(rows[0].profileImage, nullptr);
    EXPECT_EQ(rows[0].profile, "Orla");
}

TEST_F(NewsFeed, FifthAndLaterBorrowedRowsShowTheItemsOwnDistance) {
    std::vector<model::Item> borrowed;
    // Six rows are needed to pass the four fixed distances; rows five and six then show their own
    // "5.5 mi" and "6.5 mi".
    for (int id = 1; id <= 6; ++id) {
        auto item = lentTo(makeItem(id, 7, "Item"), 123);
        item.distance = std::to_string(id) + ".5 mi";
        borrowed.push_back(item);
    }
    startWith({makeUser(7, "Orla"), makeUser(123, "Wren", {}, borrowed)});

    std::vector<std::string> distances;
    // A row without a distance becomes "?", which matches no expected text and so fails the
    // comparison.
    for (const auto& row : news::buildNewsFeed(model::today())) distances.push_back(row.distance.value_or("?"));

    EXPECT_EQ(distances,
              (std::vector<std::string>{"1.2 mi", "0.8 mi", "2 mi", "2.4 mi", "5.5 mi", "6.5 mi"}));
}

TEST_F(NewsFeed, BuildingSelectsTheLastEntryOfTheSignedInUser) {
    // Two entries share id 123. The last one wins, so the single row comes from "New" and the old
    // entry's loan does not appear.
    model::users() = {makeUser(7, "Orla"),
                      makeUser(123, "Old Wren", {}, {lentTo(makeItem(1, 7, "Old"), 123)}),
                      makeUser(123, "Wren", {}, {lentTo(makeItem(2, 7, "New"), 123)})};

    const auto rows = news::buildNewsFeed(model::today());

    EXPECT_EQ(model::currentUser().owner, "Wren");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item_id, 2);
}

TEST_F(NewsFeed, SelectingARowPreparesTheMatchingDetailScreen) {
    startWith({makeUser(7, "Orla"), makeUser(9, "Bea"),
               makeUser(123, "Wren", {makeItem(4, 123, "Scarf"), lentTo(makeItem(5, 123, "Coat"), 9)},
                        {lentTo(makeItem(1, 7, "Dress"), 123)})});
    const auto rows = news::buildNewsFeed(model::today());
    ASSERT_EQ(rows.size(), 2u);

    EXPECT_EQ(news::selectRow(rows[0]), "goToItemYouBorrowed");
    EXPECT_EQ(model::selectedItemID(), 1);
    // The whole borrowed list is handed over, not just the chosen item; the selected id picks the
    // item out of it. For a lent item the list is the full closet, including the scarf that is at
    // home.
    EXPECT_EQ(model::closetItems(), model::currentUser().borrowed);

    EXPECT_EQ(news::selectRow(rows[1]), "goToItemYouLent");
    EXPECT_EQ(model::selectedItemID(), 5);
    EXPECT_EQ(model::closetItems(), model::currentUser().closet);
}

}  // namespace
