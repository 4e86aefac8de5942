// The road of one borrow on the whole app: from the closet tab to the browse grid, a tile to
// its detail, Borrow, the alert's "Ok" back to the grid, and the item under the closet's
// borrowing tab; and the refusal of an item that is already lent out.

#include "ShellAppFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "browse/Borrowing.h"
#include "browse/PriceText.h"
#include "browse/SearchItemDetailViewController.h"
#include "model/store/DocumentCache.h"
#include "model/store/FileIdentity.h"

namespace shelltest {
namespace {

class BorrowRoadTest : public ShellAppTest {
protected:
    // The prices of the catalogue the signed-in user is offered, lowest first: the other
    // users' closet items less those equal to an entry of the user's borrowed list.
    static std::vector<double> offeredPricesInOrder(const json& doc) {
        const json* me = userEntry(doc, 123);
        std::vector<double> prices;
        for (const auto& user : doc) {
            if (user.value("user_ID", std::int64_t{-1}) == 123) continue;
            for (const auto& item : user.value("closet", json::array())) {
                const auto& mine = (*me)["borrowed"];
                if (std::find(mine.begin(), mine.end(), item) != mine.end()) continue;
                prices.push_back(item["price"].get<double>());
            }
        }
        std::sort(prices.begin(), prices.end());
        return prices;
    }

    platform::UICollectionView* browseGrid() {
        return dynamic_cast<platform::UICollectionView*>(app().findByOutlet("myCollectionView"));
    }
    platform::UICollectionView* closetGrid() {
        return dynamic_cast<platform::UICollectionView*>(app().findByOutlet("viewOfItems"));
    }

    std::string labelText(const char* outlet) {
        platform::UIView* view = app().findByOutlet(outlet, visibleScreenClass());
        return view ? host::HeadlessDriver::textOf(*view) : std::string("(no ") + outlet + ")";
    }
};

TEST_F(BorrowRoadTest, OneBorrowFromTheClosetTabToTheBorrowingTab) {
    boot();
    openTabs();
    const json before = document();

    // The closet tab first: the sample user borrows three items.
    expectOk(app().selectSegment("tabPicker", 1));
    ASSERT_NE(closetGrid(), nullptr);
    EXPECT_EQ(closetGrid()->numberOfItemsInSection(0), 3);

    // Browse shows the catalogue in price order, lowest first.
    pressTab(0);
    ASSERT_NE(browseGrid(), nullptr);
    const std::vector<double> expectedPrices = offeredPricesInOrder(before);
    EXPECT_EQ(browseGrid()->numberOfItemsInSection(0), static_cast<int>(expectedPrices.size()));
    const auto tiles = renderedCells("cell");
    ASSERT_GE(tiles.size(), 4u);
    for (std::size_t row = 0; row < tiles.size(); ++row) {
        ASSERT_EQ(tiles[row].row, static_cast<int>(row));
        const platform::RenderNode* price = part(tiles[row], "productPrice");
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->text, browse::dailyPriceText(expectedPrices[row])) << "row " << row;
    }

    // A tile opens the detail with the item, its owner's name and picture.
    const std::string tileImage = part(tiles[0], "productImage")->imageName;
    const json* item = closetItemWithImage(before, tileImage);
    ASSERT_NE(item, nullptr) << tileImage;
    const json* owner = userEntry(before, (*item)["owner"].get<std::int64_t>());
    ASSERT_NE(owner, nullptr);
    expectOk(app().tapCell("myCollectionView", 0));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    EXPECT_EQ(labelText("itemDescrip"), (*item)["name"].get<std::string>());
    EXPECT_EQ(labelText("userName"), (*owner)["owner"].get<std::string>());
    auto* picture = app().outlet<platform::UIImageView>("profPic", "SearchItemDetailViewController");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->image(), nullptr);
    EXPECT_EQ(picture->image()->catalogueName(), (*owner)["profPic"].get<std::string>());
    EXPECT_DOUBLE_EQ(picture->layer().cornerRadius, picture->frame().width() / 2);

    // Borrow writes the document and confirms.
    expectOk(app().tapText("Borrow"));
    const host::RenderTree confirming = app().render();
    ASSERT_TRUE(confirming.alert.has_value());
    EXPECT_EQ(confirming.alert->title, "You borrowed an item! Go check out your closet.");
    const json after = document();
    const json* lent = closetItemWithImage(after, tileImage);
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ((*lent)["borrowed"], true);
    EXPECT_EQ((*lent)["borrowed_by"], 123);
    const json& myBorrowed = (*userEntry(after, 123))["borrowed"];
    ASSERT_EQ(myBorrowed.size(), 4u);
    EXPECT_EQ(myBorrowed.back(), *lent);

    // "Ok" returns to the grid, which no longer offers the item.
    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    ASSERT_NE(navigation(), nullptr);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_EQ(tabs()->selectedIndex, 0);
    EXPECT_EQ(browseGrid()->numberOfItemsInSection(0), static_cast<int>(expectedPrices.size()) - 1);
    for (const auto& tile : renderedCells("cell")) {
        EXPECT_NE(part(tile, "productImage")->imageName, tileImage) << "row " << tile.row;
    }

    // The closet's borrowing tab now shows it.
    pressTab(1);
    ASSERT_NE(closetGrid(), nullptr);
    EXPECT_EQ(closetGrid()->numberOfItemsInSection(0), 4);
    bool shown = false;
    for (const auto& cell : renderedCells("borrowingCell")) {
        shown = shown || part(cell, "img_display")->imageName == tileImage;
    }
    EXPECT_TRUE(shown) << "the borrowed item is not under the borrowing tab";
}

TEST_F(BorrowRoadTest, ABorrowPrintsItsDumpsThenTheSaveLinesInOrder) {
    boot();
    openTabs();
    pressTab(0);
    expectOk(app().tapCell("myCollectionView", 0));
    app().clearConsole();
    expectOk(app().tapText("Borrow"));
    EXPECT_TRUE(printedInOrder({"DIFF", "DONE ENCODING", "continuing", "tried to write"}));
    EXPECT_FALSE(app().printed("oh no"));
    EXPECT_FALSE(app().printed("array didn't work"));
}

// An item lent out to someone else is still listed, marked "Lent out", and its Borrow button
// is disabled: a tap does nothing and the document is not touched. (The borrow's own refusal
// of such an item is covered where the borrow is.)
TEST_F(BorrowRoadTest, AnItemAlreadyLentOutCannotBeBorrowedAndNothingIsWritten) {
    boot();
    openTabs();
    const std::string before = readText(documentFile());
    pressTab(0);
    expectOk(app().typeText("searchFieldText", "bomber"));
    expectOk(app().pressReturn("searchFieldText"));
    ASSERT_EQ(browseGrid()->numberOfItemsInSection(0), 1);
    expectOk(app().tapCell("myCollectionView", 0));
    ASSERT_EQ(visibleScreenClass(), "SearchItemDetailViewController");
    EXPECT_EQ(labelText("itemDescrip"), "Navy bomber jacket");
    // No loan length is offered for it, its title included.
    auto* detail = dynamic_cast<browse::SearchItemDetailViewController*>(visibleScreen());
    ASSERT_NE(detail, nullptr);
    for (const platform::UIView* view : std::initializer_list<const platform::UIView*>{
             detail->loanLengthTitle, detail->fewerDaysButton, detail->loanDaysLabel, detail->moreDaysButton,
             detail->loanCostLabel}) {
        EXPECT_TRUE(view->isHidden());
    }

    app().clearConsole();
    EXPECT_FALSE(app().tapText("Lent out").ok);
    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_FALSE(app().printed("DONE ENCODING"));
    EXPECT_EQ(readText(documentFile()), before);
}

// While the alert is read, the document just saved is checked against the store's text once
// its timestamp can be trusted (DocumentCheckAhead.h), so that "Ok", which reloads the grid,
// reads no file; a document changed behind the app's back after that check is still seen.
class BorrowCheckAheadTest : public BorrowRoadTest {
protected:
    // Borrows the first tile, then reads the alert for longer than the file system's timestamp
    // tick, on the real clock and the app's.
    void borrowAndReadTheAlert() {
        boot();
        openTabs();
        pressTab(0);
        expectOk(app().tapCell("myCollectionView", 0));
        expectOk(app().tapText("Borrow"));
        ASSERT_TRUE(app().render().alert.has_value());
        const std::optional<model::FileIdentity> saved = model::identityOf(documentFile());
        ASSERT_TRUE(saved.has_value());
        const auto tick = std::chrono::nanoseconds(saved->slackNanoseconds);
        std::this_thread::sleep_for(tick + std::chrono::milliseconds(20));
        app().advance(std::chrono::duration<double>(tick).count() + 1.0);
    }
};

TEST_F(BorrowCheckAheadTest, OkReadsNoFileOnceTheAlertWasRead) {
    ASSERT_NO_FATAL_FAILURE(borrowAndReadTheAlert());
    const std::uint64_t comparedBefore = model::documentWork().filesCompared;
    expectOk(app().tapAlertAction("Ok"));
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(model::documentWork().filesCompared, comparedBefore);
}

TEST_F(BorrowCheckAheadTest, ADocumentChangedAfterTheCheckIsWhatTheGridShows) {
    ASSERT_NO_FATAL_FAILURE(borrowAndReadTheAlert());
    // The same length, another name: only a reading of the file can tell.
    std::string text = readText(documentFile());
    const std::size_t at = text.rfind("Navy bomber jacket");  // the closet item, after the borrowed copy
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 18, "Navy bomber jackex");
    writeText(documentFile(), text);
    expectOk(app().tapAlertAction("Ok"));
    expectOk(app().typeText("searchFieldText", "jackex"));
    expectOk(app().pressReturn("searchFieldText"));
    EXPECT_EQ(browseGrid()->numberOfItemsInSection(0), 1);
}

}  // namespace
}  // namespace shelltest
