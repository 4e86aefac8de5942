// The item detail screen on the whole app: what it shows of the tapped item and its owner, and
// what Borrow prints, writes and answers.

#include "ScreenTestSupport.h"

#include "browse/Borrowing.h"

namespace screentest {
namespace {

json detailDocument() {
    return json::array({
        user(123, "Wren A.", "profile_wren"),
        user(101, "Maya R.", "profile_maya",
             json::array({item(11, "Red midi dress", 101, "dress_red_midi", "M", 12, "dress", "1.2"),
                          item(12, "Pink pleated skirt", 101, "skirt_pink_pleated", "XS", 13.75, "skirt", "0.7 mi")})),
    });
}

class ItemDetailScreenTest : public ScreenTest {
protected:
    // Boots on the detail of the tile at that row (price order: the dress, then the skirt).
    void openDetail(int row) {
        useDocument(detailDocument());
        bootIntoTabs();
        pressTab(0);
        expectOk(app().tapCell("myCollectionView", row));
        ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    }
};

struct DetailCase {
    int row;
    std::map<std::string, std::string> texts;
    std::string itemImage;
};

class ItemDetailShows : public ItemDetailScreenTest, public ::testing::WithParamInterface<DetailCase> {};

TEST_P(ItemDetailShows, TheItemAndItsOwner) {
    openDetail(GetParam().row);
    for (const auto& [outlet, text] : GetParam().texts) EXPECT_EQ(textOn(outlet), text) << outlet;
    EXPECT_EQ(imageNameOn("itemImage"), GetParam().itemImage);
    EXPECT_EQ(imageNameOn("profPic"), "profile_maya");
    auto* picture = dynamic_cast<platform::UIImageView*>(onScreen("profPic"));
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->layer().cornerRadius, picture->frame().width() * 0.5);
    EXPECT_TRUE(picture->clipsToBounds());
    EXPECT_TRUE(onScreen("itemImage")->clipsToBounds());
}

// The distance reads "mi" once whether the document holds a bare number or a text with the unit;
// a whole price shows without a fraction and any other with it ("13.75" shows as $13.75).
INSTANTIATE_TEST_SUITE_P(
    Screens, ItemDetailShows,
    ::testing::Values(DetailCase{0,
                                 {{"priceDetail", "$12/day"}, {"distanceText", "1.2 mi"}, {"itemSize", "Size: M"},
                                  {"itemDescrip", "Red midi dress"}, {"userName", "Maya R."}},
                                 "dress_red_midi"},
                      DetailCase{1,
                                 {{"priceDetail", "$13.75/day"}, {"distanceText", "0.7 mi"}, {"itemSize", "Size: XS"},
                                  {"itemDescrip", "Pink pleated skirt"}, {"userName", "Maya R."}},
                                 "skirt_pink_pleated"}));

TEST_F(ItemDetailScreenTest, ABorrowPrintsTheDumpsAndTheSaveLinesThenOkGoesBackToTheGrid) {
    openDetail(0);
    app().clearConsole();
    tapAction("borrowItemButton");
    const std::vector<std::string> lines = app().consoleLines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("a_User(user_ID: 123", 0), 0u) << lines[0];
    EXPECT_TRUE(printedInOrder({"DIFF", "DONE ENCODING", "continuing", "tried to write"}));
    const auto diff = std::find(lines.begin(), lines.end(), "DIFF");
    ASSERT_NE(diff + 1, lines.end());
    EXPECT_EQ((diff + 1)->rfind("a_User(user_ID: 101", 0), 0u) << *(diff + 1);

    const host::RenderTree tree = app().render();
    ASSERT_TRUE(tree.alert.has_value());
    EXPECT_EQ(tree.alert->title, "You borrowed an item! Go check out your closet.");
    EXPECT_EQ(tree.alert->message, "");
    EXPECT_EQ(tree.alert->style, 1);
    ASSERT_EQ(tree.alert->actions.size(), 1u);
    EXPECT_EQ(tree.alert->actions[0].title, "Ok");

    const json after = document();
    const json* lent = shelltest::closetItemWithImage(after, "dress_red_midi");
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ((*lent)["borrowed_by"], 123);

    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(stackDepth(), 1u);
}

// The owner's description shows under the name and pushes the rest down; a long name wraps
// instead of being cut; a description of another kind than text reads as none.
TEST_F(ItemDetailScreenTest, TheDescriptionShowsUnderTheNameAndAnotherKindShowsNothing) {
    json document = detailDocument();
    json& dress = document[1]["closet"][0];
    dress["name"] = "Red midi dress with a wrap front, puffed sleeves and a tie belt";
    dress["description"] = "Viscose, true to size.\nCool wash, line dry.";
    document[1]["closet"][1]["description"] = json::array({"not", "text"});
    useDocument(document);
    bootIntoTabs();
    pressTab(0);
    expectOk(app().tapCell("myCollectionView", 0));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    EXPECT_EQ(textOn("itemDetails"), "Viscose, true to size.\nCool wash, line dry.");
    EXPECT_FALSE(onScreen("itemDetails")->isHidden());
    EXPECT_GT(onScreen("itemDescrip")->frame().height(), 30) << "the long name takes more than one line";
    EXPECT_GE(onScreen("itemDetails")->frame().minY(), onScreen("itemDescrip")->frame().maxY());
    for (const char* below : {"itemSize", "priceDetail", "distanceText", "profPic", "userName"}) {
        EXPECT_GE(onScreen(below)->frame().minY(), onScreen("itemDetails")->frame().maxY()) << below;
    }

    expectOk(app().tapBackButton());
    expectOk(app().tapCell("myCollectionView", 1));
    ASSERT_EQ(textOn("itemDescrip"), "Pink pleated skirt");
    EXPECT_TRUE(onScreen("itemDetails")->isHidden());
    EXPECT_EQ(textOn("itemDetails"), "");
}

// A save that cannot write says so in the alert; "Ok" still goes back one screen.
TEST_F(ItemDetailScreenTest, AFailedSaveIsToldInTheAlert) {
    openDetail(0);
    fs::remove(documentFile());
    fs::create_directory(documentFile());  // a directory where the document was: it cannot be written
    tapAction("borrowItemButton");
    const host::RenderTree tree = app().render();
    ASSERT_TRUE(tree.alert.has_value());
    EXPECT_EQ(tree.alert->title, std::string(browse::kSaveFailedAlertTitle));
    EXPECT_TRUE(model::currentUser().borrowed.empty());
    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
}

}  // namespace
}  // namespace screentest
