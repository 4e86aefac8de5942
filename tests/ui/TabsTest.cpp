// The three-tab container on the whole app: first display, switching, strip colours, the
// screens kept across switches, and the bar's layout on narrow and wide screens.

#include "ShellAppFixture.h"

#include "platform/ui/UISearchBar.h"

namespace shelltest {
namespace {

// Drives the tab container through the booted app: a test calls boot(), then openTabs(), presses
// tabs, and reads the state of the MainViewController that tabs() returns. The closet, index 1, is
// the tab shown first. A strip keeps its storyboard colour until its tab is shown, takes
// shownStripColor() while shown and leftStripColor() once left. The three screens live in
// `viewControllers` throughout, but only the shown one is a child with its view in `contentView`,
// which is why screens can keep their state across switches.
class TabsTest : public ShellAppTest {
protected:
    // The storyboard's colour of a strip whose tab has never been shown.
    static platform::UIColorPtr freshStripColor() { return platform::UIColor::initWithHue(0.0778, 0.12, 0.86, 1.0); }

    // Compares colours by value, not by pointer. A failed ASSERT here leaves only this helper, and
    // the calling test runs on.
    void expectStrip(platform::UIView* strip, const platform::UIColorPtr& colour, const char* what) {
        ASSERT_NE(strip, nullptr) << what;
        ASSERT_NE(strip->backgroundColor(), nullptr) << what;
        EXPECT_EQ(*strip->backgroundColor(), *colour) << what;
    }

    // Which tab screen's view sits in the content area.
    std::string shownTabScreen() {
        shell::MainViewController* main = tabs();
        // Returns a text instead of failing, so that the caller's comparison prints it. Asking for
        // exactly one subview also catches a view left behind by the previous tab.
        if (!main || main->contentView->subviews().size() != 1) return "(not exactly one)";
        platform::UIViewController* owner = main->contentView->subviews()[0]->owningViewController();
        return owner ? owner->runtimeClassName() : "(no screen)";
    }
};

TEST_F(TabsTest, FirstDisplayShowsTheClosetTabSelectedWithItsStripColoured) {
    boot();
    openTabs();
    shell::MainViewController* main = tabs();
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(main->selectedIndex, 1);
    EXPECT_EQ(shownTabScreen(), "ClosetViewController");
    ASSERT_EQ(main->buttons.size(), 3u);
    // Each button's tag is its tab's index, in the same order as `viewControllers`.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(main->buttons[static_cast<std::size_t>(k)]->tag(), k);
    EXPECT_FALSE(main->buttons[0]->isSelected());
    EXPECT_TRUE(main->buttons[1]->isSelected());
    EXPECT_FALSE(main->buttons[2]->isSelected());

    expectStrip(main->closetView, shell::MainViewController::shownStripColor(), "closet strip");
    expectStrip(main->searchView, freshStripColor(), "browse strip keeps its storyboard colour");
    expectStrip(main->newsView, freshStripColor(), "news strip keeps its storyboard colour");

    // The three screens exist from the start; only the shown one has loaded its view.
    ASSERT_EQ(main->viewControllers.size(), 3u);
    EXPECT_EQ(main->viewControllers[0]->runtimeClassName(), "ProductBrowseViewController");
    EXPECT_EQ(main->viewControllers[1]->runtimeClassName(), "ClosetViewController");
    EXPECT_EQ(main->viewControllers[2]->runtimeClassName(), "NewsViewController");
    EXPECT_FALSE(main->browseViewController->isViewLoaded());
    EXPECT_TRUE(main->closetViewController->isViewLoaded());
    EXPECT_FALSE(main->newsViewController->isViewLoaded());
    // All three screens are held, but only the shown one is attached as a child.
    EXPECT_EQ(main->childViewControllers().size(), 1u);
}

TEST_F(TabsTest, SwitchingMovesTheSelectionTheStripColoursAndTheChildScreen) {
    boot();
    openTabs();
    shell::MainViewController* main = tabs();
    ASSERT_NE(main, nullptr);

    struct Step {
        int press;
        const char* screen;
    };
    // The path from the closet is 1, 0, 2, 1, 0. It returns to the closet and to browse, so strips
    // that already have the left colour must change back to the shown one.
    const Step steps[] = {{0, "ProductBrowseViewController"}, {2, "NewsViewController"}, {1, "ClosetViewController"},
                          {0, "ProductBrowseViewController"}};
    // The closet is shown before the first press, so its strip is the first to be left.
    int previous = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("press tab ") + std::to_string(step.press));
        pressTab(step.press);
        EXPECT_EQ(main->selectedIndex, step.press);
        EXPECT_EQ(shownTabScreen(), step.screen);
        // Switching swaps a child inside the container and pushes nothing, so the visible screen
        // stays the container itself.
        EXPECT_EQ(visibleScreenClass(), "MainViewController");
        ASSERT_EQ(main->childViewControllers().size(), 1u);
        EXPECT_EQ(main->childViewControllers()[0]->runtimeClassName(), step.screen);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(main->buttons[static_cast<std::size_t>(k)]->isSelected(), k == step.press) << "button " << k;
        }
        expectStrip(main->viewArray[static_cast<std::size_t>(step.press)], shell::MainViewController::shownStripColor(),
                    "strip of the shown tab");
        // On the first step, tab 0 is pressed with `previous` at 1: strip 0 must have the shown
        // colour and strip 1 the left one. Step two then expects the left colour on strip 0.
        expectStrip(main->viewArray[static_cast<std::size_t>(previous)], shell::MainViewController::leftStripColor(),
                    "strip of the tab left");
        // The shown screen fills the content area.
        EXPECT_EQ(main->contentView->subviews()[0]->frame(), main->contentView->bounds());
        previous = step.press;
    }
}

TEST_F(TabsTest, PressingTheShownTabPutsItsScreenBackInAndItAppearsAgain) {
    boot();
    openTabs();
    shell::MainViewController* main = tabs();
    ASSERT_NE(main, nullptr);
    // Kept for comparison after the press, which must reuse this screen rather than make another.
    platform::UIViewController* closet = main->closetViewController.get();
    auto* grid = dynamic_cast<platform::UICollectionView*>(app().findByOutlet("viewOfItems"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->numberOfItemsInSection(0), 5);  // the sample user lends five items

    // The closet refreshes from the document each time it appears: a sixth item written behind
    // its back shows once the tab is pressed again.
    json doc = document();
    // Copying an existing item gives the extra one the same fields; its own id and name set it
    // apart.
    json extra = (*userEntry(doc, 123))["closet"][0];
    extra["item_id"] = 9001;
    extra["name"] = "Spare scarf";
    for (auto& user : doc) {
        if (user["user_ID"] == 123) user["closet"].push_back(extra);
    }
    // Writes the file directly, without telling the app, so the open grid can learn of the item
    // only by reading the document again.
    writeText(documentFile(), doc.dump(2));

    pressTab(1);
    EXPECT_EQ(main->selectedIndex, 1);
    EXPECT_TRUE(main->buttons[1]->isSelected());
    expectStrip(main->closetView, shell::MainViewController::shownStripColor(), "closet strip");
    EXPECT_EQ(main->closetViewController.get(), closet);
    EXPECT_EQ(shownTabScreen(), "ClosetViewController");
    // The same grid object as before the press now counts the five sample items and the added one.
    EXPECT_EQ(grid->numberOfItemsInSection(0), 6);
}

TEST_F(TabsTest, BrowseNewsBrowseKeepsTheSameBrowseScreenWithItsState) {
    boot();
    openTabs();
    shell::MainViewController* main = tabs();
    ASSERT_NE(main, nullptr);

    pressTab(0);
    // The screen and its view are remembered by address, so that a rebuilt screen with the same
    // contents would still fail below.
    platform::UIViewController* browseScreen = main->browseViewController.get();
    platform::UIView* browseView = browseScreen->view();
    expectOk(app().typeText("searchFieldText", "skirt"));
    expectOk(app().pressReturn("searchFieldText"));
    auto* grid = dynamic_cast<platform::UICollectionView*>(app().findByOutlet("myCollectionView"));
    ASSERT_NE(grid, nullptr);
    const int skirts = grid->numberOfItemsInSection(0);
    // Without a match, the count compared at the end would be zero on both sides and show nothing
    // about kept results.
    EXPECT_GT(skirts, 0);

    pressTab(2);
    EXPECT_EQ(shownTabScreen(), "NewsViewController");
    pressTab(0);

    EXPECT_EQ(main->browseViewController.get(), browseScreen);
    // The named member and the list entry must still refer to one and the same screen.
    EXPECT_EQ(main->viewControllers[0].get(), browseScreen);
    EXPECT_EQ(browseScreen->view(), browseView);
    auto* search = app().outlet<platform::UISearchBar>("searchFieldText");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), "skirt");
    EXPECT_EQ(grid->numberOfItemsInSection(0), skirts);
}

// The tab bar on the three reference widths: the content area spans the screen and the three
// buttons (with their strips) share the bar in thirds, without gaps or overlaps.
TEST_F(TabsTest, TheTabBarSharesTheWidthInThirdsOnEveryScreenWidth) {
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE("width " + std::to_string(width));
        // This test boots once per width, so the app's values are reset to keep one round from
        // reaching into the next.
        shell::resetAppValues();
        boot({width, 667});
        openTabs();
        shell::MainViewController* main = tabs();
        ASSERT_NE(main, nullptr);
        EXPECT_DOUBLE_EQ(main->contentView->frame().width(), width);
        // 375 gives 125 and 414 gives 138, but 320 gives 106.66…, so the positions below are
        // compared with a tolerance.
        const double third = width / 3;
        for (std::size_t k = 0; k < 3; ++k) {
            // The cast gives both list elements one type, which the braced list needs.
            for (platform::UIView* view : {static_cast<platform::UIView*>(main->buttons[k]), main->viewArray[k]}) {
                // At width 375 the left edges must be 0, 125 and 250; with each view 125 wide,
                // that leaves neither gap nor overlap.
                EXPECT_NEAR(view->frame().minX(), third * static_cast<double>(k), 1e-9) << view->runtimeClassName() << " " << k;
                EXPECT_NEAR(view->frame().width(), third, 1e-9) << view->runtimeClassName() << " " << k;
                // Buttons and strips both end at the bottom edge of the container's view.
                EXPECT_NEAR(view->frame().maxY(), main->view()->bounds().height(), 1e-9);
            }
        }
    }
}

}  // namespace
}  // namespace shelltest
