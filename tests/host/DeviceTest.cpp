/*
 * Boots a small test app in the headless host, sends it events the way a user would, and checks
 * the tree that comes back from a new render. The fixture gives each of its tests a freshly booted
 * driver, and tests find views by outlet name, by text or by numeric id. A render tree is a
 * snapshot: nodes found in it are pointers into that tree, so a test renders again after an event
 * to see its effect. The two tests outside the fixture build their own host, one to see a boot
 * fail and one to send events from a second thread.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "TestApp.h"
#include "host/Device.h"
#include "host/HeadlessDriver.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using host::HeadlessDriver;
using host::RenderTree;
using platform::RenderNode;

// The name goes into both the bundle and the documents directory, so a test that wants a pair of
// its own passes another name, as the thread test does with "threads". Screen size is left at the
// driver's default.
HeadlessDriver::Options appOptions(const std::string& name) {
    HeadlessDriver::Options options;
    options.bundleDirectory = testapp::makeBundle(name);
    options.documentsDirectory = testsupport::tempDirUntilExit("host-docs-" + name);
    options.appEntry = testapp::appMain;
    return options;
}

// The result points into the tree, so the tree must outlive it. Callers that can't be sure of a
// match check for null first.
const RenderNode* nodeWithOutlet(const RenderTree& tree, const std::string& outlet) {
    return host::findNode(tree.window, [&](const RenderNode& n) { return n.outlet == outlet; });
}

// Looks at direct children only and keeps their order, which is what lets the tests below read
// cells by position. The pointers refer to the list's own children and go stale with the tree.
std::vector<const RenderNode*> cellsOf(const RenderNode& list) {
    std::vector<const RenderNode*> cells;
    for (const auto& child : list.children) {
        // A reuse identifier is what tells a cell from any other child the list may have.
        if (!child.reuseIdentifier.empty()) cells.push_back(&child);
    }
    return cells;
}

class DeviceTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test works on an app that
    // did not boot.
    void SetUp() override {
        driver = std::make_unique<HeadlessDriver>(appOptions("app"));
        auto booted = driver->boot();
        ASSERT_TRUE(booted.ok) << booted.error;
    }
    std::unique_ptr<HeadlessDriver> driver;
};

// Checks the first screen in detail: the place of the title, the geometry of the grid, the photo's
// asset id and the absence of overlays.
TEST_F(DeviceTest, BootShowsTheInitialScreenWithOnlyTheVisibleTiles) {
    const RenderTree tree = driver->render();
    EXPECT_EQ(tree.screen, (platform::CGSize{375, 667}));
    const RenderNode* title = nodeWithOutlet(tree, "titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, "Tiles");
    EXPECT_EQ(title->frame.minY(), 44) << "below the navigation bar, in window coordinates";

    const RenderNode* grid = nodeWithOutlet(tree, "grid");
    ASSERT_NE(grid, nullptr);
    // Rows start 249.85 apart below an inset of 1, so row 2 would begin at 1 + 2 × 249.85 = 500.7,
    // just past the 500 visible points. Two rows of two tiles make the four cells expected next.
    const auto cells = cellsOf(*grid);
    // 500 points tall with 239.85-point rows 10 apart: rows 0 and 1 are on screen.
    ASSERT_EQ(cells.size(), 4u);
    // The row number in a node counts items, not lines of the grid: the second line holds 2 and 3.
    for (int i = 0; i < 4; ++i) {
        const RenderNode& cell = *cells[static_cast<std::size_t>(i)];
        EXPECT_EQ(cell.className, "TileCell");
        EXPECT_EQ(cell.reuseIdentifier, "cell");
        EXPECT_EQ(cell.row, i);
        // Fatal on purpose, since the next line reads the first child.
        ASSERT_EQ(cell.children.size(), 1u);
        EXPECT_EQ(cell.children[0].text, "Tile " + std::to_string(i));
    }
    EXPECT_DOUBLE_EQ(cells[0]->frame.minX(), grid->frame.minX() + 1) << "content inset";
    EXPECT_DOUBLE_EQ(cells[0]->frame.minY(), grid->frame.minY() + 1);
    // The second column is flush right: it starts 1 + 373 - 184.5 = 189.5 from the grid's left
    // edge. The first column ends at 1 + 184.5 = 185.5, which leaves a gap of 4.
    EXPECT_DOUBLE_EQ(cells[1]->frame.minX(), grid->frame.minX() + 1 + 373 - 184.5);
    EXPECT_DOUBLE_EQ(cells[1]->frame.width(), 184.5);

    const RenderNode* photo = nodeWithOutlet(tree, "photoView");
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->imageId, "asset:dot");
    EXPECT_FALSE(tree.alert || tree.dropDown || tree.picker);
}

TEST_F(DeviceTest, ScrollingShowsLaterTilesAndTappingOneOpensItsDetail) {
    ASSERT_TRUE(driver->scroll("grid", {0, 249.85 * 10}).ok);
    const RenderTree scrolled = driver->render();
    const auto cells = cellsOf(*nodeWithOutlet(scrolled, "grid"));
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front()->row, 20);
    EXPECT_EQ(cells.front()->children[0].text, "Tile 20");

    // Item 21 shares a line with item 20, so it is on screen and can be tapped at this offset.
    auto tapped = driver->tapCell("grid", 21);
    ASSERT_TRUE(tapped.ok) << tapped.error;
    auto* detail = driver->outlet<platform::UILabel>("detailLabel", "TileDetailViewController");
    ASSERT_NE(detail, nullptr) << "the cell's segue pushed the detail screen";
    EXPECT_EQ(detail->text(), "Tile 21") << "didSelect ran before the segue";

    ASSERT_TRUE(driver->tapBackButton().ok);
    // Going back must take the detail screen's views out of reach as well as bring the grid back.
    EXPECT_EQ(driver->findByOutlet("detailLabel"), nullptr);
    EXPECT_NE(driver->findByOutlet("grid", "TileGridViewController"), nullptr);

    // A tap on a view inside a tile selects the tile too.
    driver->scroll("grid", {0, 0});
    // The lookup comes after scrolling back to the top because Tile 1 was off screen before. The
    // tap then goes to the label's id, not to the cell's.
    auto* caption = driver->findByText("Tile 1");
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(driver->device().tap(caption->viewId()).ok);
    EXPECT_EQ(driver->outlet<platform::UILabel>("detailLabel")->text(), "Tile 1");
}

// Every case sends an event that must fail with a reason and leave the app running. None may
// change the screen, because the cases share one device and run one after another.
TEST_F(DeviceTest, EventsForViewsNotOnScreenAreRefused) {
    auto& device = driver->device();
    // Ids are plain numbers, so they can be kept after their view has gone, which a view pointer
    // could not promise.
    const auto hidden = driver->findByOutlet("hiddenButton")->viewId();
    const auto locked = driver->findByOutlet("lockedButton")->viewId();
    const auto title = driver->findByOutlet("titleLabel")->viewId();
    // Despite its name this is the id of the menu button, used below as a view that has no
    // segments.
    const auto tabs = driver->findByOutlet("menuButton")->viewId();
    // A view that existed and is gone: the detail screen's label after going back.
    ASSERT_TRUE(driver->tapCell("grid", 0).ok);
    // Read while the detail screen is up. Going back afterwards also returns to the root, which
    // the "root has no back" case depends on.
    const auto gone = driver->findByOutlet("detailLabel")->viewId();
    ASSERT_TRUE(driver->tapBackButton().ok);

    struct Case {
        const char* name;
        host::EventResult result;
        const char* expected;  // part of the error
    } cases[] = {
        {"unknown id", device.tap(999'999'999), "no view 999999999 on screen"},
        {"removed view", device.tap(gone), "on screen"},
        {"hidden", device.tap(hidden), "UIButton 'hiddenButton' is not visible"},
        {"touches off above it", device.tap(locked), "does not take touches"},
        {"text into a label", device.typeText(title, "x"), "does not take text"},
        {"label does nothing", device.tap(title), "does nothing when tapped"},
        {"segments of a button", device.selectSegment(tabs, 0), "has no segments"},
        {"cell off screen", device.tapCell(driver->findByOutlet("grid")->viewId(), 40),
         "row 40 of UICollectionView 'grid' is not on screen"},
        {"not a list", device.tapCell(title, 0), "is not a list"},
        {"nothing open", device.chooseDropDownRow(0), "no drop-down list is open"},
        {"no alert", device.tapAlertAction(0), "no alert is open"},
        {"no picker", device.pickPhoto("x"), "no photo picker is open"},
        {"not editing", device.endEditing(driver->findByOutlet("nameField")->viewId()),
         "is not being edited"},
        {"root has no back", device.tapBackButton(), "no back button on screen"},
    };
    // The events were already sent while the table was being initialised, in the order written;
    // this loop only compares their results.
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.name;
        EXPECT_NE(c.result.error.find(c.expected), std::string::npos)
            << c.name << ": " << c.result.error;
    }
    EXPECT_EQ(driver->findByOutlet("titleLabel") != nullptr, true) << "still running";
}

// Follows the list from opening to a choice, then opens it again to see it dismissed by a touch
// elsewhere.
TEST_F(DeviceTest, DropDownOpensUnderItsAnchorAndReportsTheChoice) {
    ASSERT_TRUE(driver->tap("menuButton").ok);
    // Kept in a variable because the button node read below points into it.
    RenderTree open = driver->render();
    ASSERT_TRUE(open.dropDown.has_value());
    const RenderNode* button = nodeWithOutlet(open, "menuButton");
    EXPECT_EQ(open.dropDown->rows, testapp::kSizes);
    // The list hangs from the button's lower edge, has the same width, and is 3 rows × 40 = 120
    // points tall.
    EXPECT_EQ(open.dropDown->frame, (platform::CGRect{button->frame.minX(), button->frame.maxY(),
                                                       button->frame.width(), 3 * 40.0}));
    EXPECT_EQ(open.dropDown->rowHeight, 40);
    EXPECT_EQ(open.dropDown->backgroundColor, platform::UIColor::whiteColor()->cssText());

    // Rows count from 0, so 3 is the first index past the end. The refusal must leave the list
    // open, or the valid choice that follows would fail.
    auto beyond = driver->chooseDropDownRow(3);
    EXPECT_FALSE(beyond.ok);
    EXPECT_NE(beyond.error.find("has no row 3 (it has 3)"), std::string::npos) << beyond.error;

    ASSERT_TRUE(driver->chooseDropDownRow(1).ok);
    EXPECT_TRUE(driver->printed("chose M at 1"));
    EXPECT_EQ(driver->outlet<platform::UIButton>("menuButton")->titleLabel()->text(), "M");
    EXPECT_FALSE(driver->render().dropDown.has_value()) << "choosing closes the list";

    // Automatic dismissal: a touch elsewhere closes the list and still reaches its target.
    ASSERT_TRUE(driver->tap("menuButton").ok);
    ASSERT_TRUE(driver->tap("alertButton").ok);
    const RenderTree after = driver->render();
    EXPECT_FALSE(after.dropDown.has_value());
    EXPECT_TRUE(after.alert.has_value());
}

// While the alert is up, a tap on another view is refused; the alert goes away only through one of
// its own actions.
TEST_F(DeviceTest, AlertBlocksOtherEventsUntilAnActionIsChosen) {
    ASSERT_TRUE(driver->tap("alertButton").ok);
    RenderTree tree = driver->render();
    ASSERT_TRUE(tree.alert.has_value());
    EXPECT_EQ(tree.alert->title, "Borrow?");
    EXPECT_EQ(tree.alert->message, "Say \"yes\" <now>");
    ASSERT_EQ(tree.alert->actions.size(), 2u);
    EXPECT_EQ(tree.alert->actions[1].title, "Cancel");
    EXPECT_EQ(tree.alert->actions[1].style, 1);

    auto refused = driver->tap("timerButton");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("an alert is open"), std::string::npos);
    // A title no action has is refused without closing the alert, so "Yes" can still be chosen
    // next.
    EXPECT_FALSE(driver->tapAlertAction("Maybe").ok);

    ASSERT_TRUE(driver->tapAlertAction("Yes").ok);
    tree = driver->render();
    EXPECT_FALSE(tree.alert.has_value());
    EXPECT_EQ(nodeWithOutlet(tree, "titleLabel")->text, "Answered yes");
}

TEST_F(DeviceTest, OneSecondTimerChangesTheScreenOnlyAfterOneSecond) {
    ASSERT_TRUE(driver->tap("timerButton").ok);
    // The clock moves by what the test passes to advance, so no real waiting is needed. At 0.999 s
    // nothing has fired; the further 0.001 s completes the second and the expected result goes
    // from 0 to 1.
    EXPECT_EQ(driver->advance(0.999), 0u);
    // The rendered tree is a temporary that lives until the end of this full expression, long
    // enough for the comparison to read the node inside it.
    EXPECT_EQ(nodeWithOutlet(driver->render(), "titleLabel")->text, "Tiles");
    EXPECT_EQ(driver->advance(0.001), 1u);
    EXPECT_EQ(nodeWithOutlet(driver->render(), "titleLabel")->text, "Timer fired");
}

TEST_F(DeviceTest, PickedPhotoShowsByContentIdAndUnreadableBytesAreRefused) {
    ASSERT_TRUE(driver->tap("pickButton").ok);
    ASSERT_TRUE(driver->render().picker.has_value());
    EXPECT_FALSE(driver->tap("titleLabel").ok) << "the picker covers the screen";

    // The third input is a JPEG cut off after 40 bytes: it starts like a picture but can't be
    // decoded, so looking at the first bytes alone would not be enough to refuse it.
    for (const std::string& bad : {std::string(), std::string("not a picture"),
                                   testapp::jpegBytes(8, 8).substr(0, 40)}) {
        auto refused = driver->device().pickPhoto(bad);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.error.find("not a JPEG or PNG"), std::string::npos) << refused.error;
    }
    ASSERT_TRUE(driver->render().picker.has_value()) << "still open after bad bytes";

    ASSERT_TRUE(driver->device().pickPhoto(testapp::jpegBytes(8, 8)).ok);
    const RenderTree tree = driver->render();
    EXPECT_FALSE(tree.picker.has_value());
    const RenderNode* photo = nodeWithOutlet(tree, "photoView");
    ASSERT_NE(photo, nullptr);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(photo->imageId.rfind("px:", 0), 0u) << photo->imageId;
    // The node carries just an id; the picture itself is in the tree's map under that id, and its
    // own content id must agree with the key.
    ASSERT_EQ(tree.pixelImages.count(photo->imageId), 1u);
    EXPECT_EQ(tree.pixelImages.at(photo->imageId)->contentId(), photo->imageId);
}

TEST_F(DeviceTest, RenderingIsDeterministicAndItsJsonEscapesText) {
    auto* field = driver->outlet<platform::UITextField>("nameField");
    // Mixes what a JSON writer has to treat specially: quotes, a newline, markup, a control byte,
    // a valid two-byte character and a lone 0xff. Keep the space after each hex escape: without
    // it, the "ca" of "caf" would be read as more hex digits.
    ASSERT_TRUE(driver->typeText("nameField", "say \"hi\"\n<b>&\x01 caf\xc3\xa9 \xff end").ok);
    EXPECT_TRUE(field->isEditing());
    ASSERT_TRUE(driver->endEditing("nameField").ok);
    EXPECT_FALSE(field->isEditing());

    const std::string first = driver->device().renderJson();
    EXPECT_EQ(driver->device().renderJson(), first) << "same state, same snapshot";
    EXPECT_EQ(first.find('<'), std::string::npos) << "markup characters are escaped";

    const auto json = nlohmann::json::parse(first);
    EXPECT_EQ(json["screen"]["width"], 375);
    std::string typed;
    // The lambda calls itself, so it needs a named std::function to capture. The defaults given to
    // value() let it pass nodes that lack an outlet, text or children key.
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
        if (node.value("outlet", "") == "nameField") typed = node.value("text", "");
        for (const auto& child : node.value("children", nlohmann::json::array())) visit(child);
    };
    visit(json["window"]);
    EXPECT_EQ(typed, "say \"hi\"\n<b>&\x01 caf\xc3\xa9 \xef\xbf\xbd end")
        << "text survives, malformed UTF-8 becomes U+FFFD";
}

TEST(Device, MissingStoryboardFailsTheBootWithAClearReason) {
    HeadlessDriver::Options options;
    options.bundleDirectory = testapp::makeBundle("empty", false);
    options.documentsDirectory = testsupport::tempDirUntilExit("host-docs-empty");
    options.appEntry = testapp::appMain;
    HeadlessDriver driver(std::move(options));
    // A failed boot reports through its result, and the driver must stay usable: the tap and the
    // render below still get proper answers.
    auto booted = driver.boot();
    EXPECT_FALSE(booted.ok);
    EXPECT_FALSE(booted.error.empty());
    auto tap = driver.device().tap(1);
    EXPECT_FALSE(tap.ok);
    EXPECT_EQ(tap.error, "the app is not running");
    EXPECT_EQ(driver.render().window.id, 0u) << "no window to show";
}

TEST(Device, EventsFromAnotherThreadRunOnTheMainRunLoop) {
    auto options = appOptions("threads");
    // Uses a Device directly with the real clock, and a narrower screen than the other tests so
    // the tile layout is checked at a second width.
    host::Device device(options.bundleDirectory, options.documentsDirectory, {320, 568},
                        host::Device::Clock::real, testapp::appMain);
    ASSERT_TRUE(device.boot().ok);
    // The id is read on the main thread before the worker exists, and the tree it came from can be
    // dropped at once because an id is just a number.
    std::uint64_t button = 0;
    {
        const RenderTree tree = device.render();
        button = nodeWithOutlet(tree, "alertButton")->id;
    }
    std::atomic<bool> done{false};
    host::EventResult fromWorker;
    RenderTree seenByWorker;
    // The worker needs answers that the main run loop produces, so this thread keeps the loop
    // turning until done is set and joins only then. Joining first would leave no one to run the
    // loop.
    std::thread worker([&] {
        fromWorker = device.tap(button);
        seenByWorker = device.render();
        done = true;
    });
    while (!done) device.runLoopOnce(0.01);
    // After the join the worker's plain variables can be read here without a lock.
    worker.join();
    EXPECT_TRUE(fromWorker.ok) << fromWorker.error;
    ASSERT_TRUE(seenByWorker.alert.has_value());
    EXPECT_EQ(seenByWorker.alert->title, "Borrow?");
    // On a 320-point screen the tiles are 157 wide.
    const auto cells = cellsOf(*nodeWithOutlet(seenByWorker, "grid"));
    ASSERT_FALSE(cells.empty());
    // Width less insets of 1 on both sides and a gap of 4, halved: (320 - 2 - 4) / 2 = 157, as
    // (375 - 2 - 4) / 2 gives 184.5.
    EXPECT_DOUBLE_EQ(cells[0]->frame.width(), 157);
    // The height is 1.3 times the width, 157 × 1.3 = 204.1, just as 184.5 × 1.3 = 239.85. A
    // tolerance allows for rounding in the product.
    EXPECT_NEAR(cells[0]->frame.height(), 204.1, 1e-9);
}

}  // namespace
