/*
 * Checks drop-down lists against a small view tree: where a list opens, which list is open, and
 * how rows and outside touches close it. The open list and the appearance are static state of
 * DropDown, so they outlive a test and the fixture clears both on each side of it. Tests configure
 * a list, call show(), then compare its window frame, DropDown::visible() or the captured console
 * lines.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/UIWindow.h"

namespace {

using namespace platform;

class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous test in this process may have left a list open or a height set. Without
        // these two calls the expected 44-point rows would depend on test order.
        DropDown::hideVisible();
        DropDown::resetAppearance();
        window = std::make_shared<UIWindow>(CGRect{0, 0, 375, 667});
        auto container = std::make_shared<UIView>(CGRect{0, 100, 375, 500});
        window->addSubview(container);
        anchor = std::make_shared<UIView>(CGRect{20, 50, 120, 30});
        container->addSubview(anchor);  // window position (20, 150)
    }
    void TearDown() override {
        DropDown::hideVisible();
        DropDown::resetAppearance();
    }

    // Holds the window, and through it the container, for the whole test; the anchor's window
    // position depends on that chain.
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> anchor;
    std::vector<std::string> lines;
    // Declared after lines, so it is destroyed first and cannot write into a vector that is
    // already gone.
    ScopedConsoleSink sink{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST_F(DropDownTest, AppearanceIsSharedByEveryListAndTheLastSettingWins) {
    DropDown browse, form;
    DropDown::setCellHeight(60);
    DropDown::setTextColor(UIColor::blackColor());
    DropDown::setCellHeight(40);  // the form styles the lists after the browse screen
    EXPECT_EQ(DropDown::appearance().cellHeight, 40);
    EXPECT_EQ(*DropDown::appearance().textColor, *UIColor::blackColor());

    // NaN compares false with everything, so a plain "height <= 0" test would let it through. The
    // refused values must leave the earlier 40 in place.
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        DropDown::setCellHeight(bad);
    }
    EXPECT_EQ(DropDown::appearance().cellHeight, 40);
    EXPECT_EQ(lines.size(), 3u) << "each refused height says so";

    form.setAnchorView(anchor.get());
    form.setDataSource({"XS", "S", "M", "L", "XL"});
    ASSERT_TRUE(form.show().canBeDisplayed);
    EXPECT_EQ(form.frameInWindow()->height(), 5 * 40.0) << "rows use the shared height";
}

TEST_F(DropDownTest, OpensBelowItsAnchorAtTheBottomOffset) {
    DropDown list;
    list.setAnchorView(anchor.get());
    list.setDirection(DropDown::Direction::bottom);
    list.setBottomOffset({0, anchor->bounds().height()});
    list.setDataSource({"Shirts", "Pants", "Skirts"});
    // The anchor's top is at 100 + 50 = 150 in the window, and the offset of 30 puts the list at
    // 180. Three rows of the default 44 end at 312, well inside the 667-point window.
    EXPECT_EQ(list.frameInWindow(), (CGRect{20, 180, 120, 3 * 44.0}));

    // Only so much room below: the list is cut at the window's edge.
    anchor->setFrame({20, 480, 120, 30});  // window y 580, list from 610: 57 points left
    // A cut list still counts as displayable; the result reports the hidden part, here 132 - 57 =
    // 75 points.
    auto cut = list.show();
    EXPECT_TRUE(cut.canBeDisplayed);
    ASSERT_TRUE(cut.offscreenHeight.has_value());
    EXPECT_DOUBLE_EQ(*cut.offscreenHeight, 3 * 44.0 - 57);

    // Allowed to open either way, it opens above when that shows more of it.
    list.setDirection(DropDown::Direction::any);
    // Upwards the list ends at the anchor's top edge, 580, so it starts at 448 with all 132 points
    // showing. The bottom offset plays no part in this direction.
    EXPECT_EQ(list.frameInWindow(), (CGRect{20, 580 - 3 * 44.0, 120, 3 * 44.0}));
}

TEST_F(DropDownTest, ChoosingARowClosesTheListThenRunsTheAction) {
    DropDown category, size;
    category.setAnchorView(anchor.get());
    size.setAnchorView(anchor.get());
    category.setDataSource({"Shirts", "Pants", "Skirts", "Shorts", "Dresses", "All items"});
    std::vector<std::string> chosen;
    // Records whether a list is open at the moment of the call, which is what proves the order:
    // close first, then act. An action may therefore open another list.
    category.setSelectionAction([&](int index, std::string text) {
        chosen.push_back(std::to_string(index) + ":" + text +
                         (DropDown::visible() ? " (still open)" : " (closed)"));
    });

    EXPECT_FALSE(category.userSelectedRow(0)) << "a closed list takes no choice";
    category.show();
    EXPECT_TRUE(category.isVisible());
    size.show();
    EXPECT_FALSE(category.isVisible()) << "at most one list is open";
    EXPECT_EQ(DropDown::visible(), &size);

    category.show();
    // Six rows take indexes 0 to 5. A refused index leaves the list open and runs no action, or
    // row 4 could not be chosen afterwards.
    EXPECT_FALSE(category.userSelectedRow(6));
    EXPECT_FALSE(category.userSelectedRow(-1));
    EXPECT_TRUE(category.userSelectedRow(4));
    EXPECT_EQ(chosen, (std::vector<std::string>{"4:Dresses (closed)"}));
    EXPECT_EQ(DropDown::visible(), nullptr);
}

TEST_F(DropDownTest, TouchesOutsideFollowTheDismissMode) {
    struct Case {
        DropDown::DismissMode mode;
        bool touchUsedUp;
        bool staysOpen;
    } cases[] = {
        {DropDown::DismissMode::automatic, false, false},
        {DropDown::DismissMode::onTap, true, false},
        {DropDown::DismissMode::manual, false, true},
    };
    for (const auto& c : cases) {
        DropDown list;
        list.setAnchorView(anchor.get());
        list.setDismissMode(c.mode);
        // No data source is set, and the manual case shows that a list without rows still opens.
        list.show();
        EXPECT_EQ(DropDown::userTappedOutside(), c.touchUsedUp);
        EXPECT_EQ(list.isVisible(), c.staysOpen);
        // Needed for the manual case, which is still open here; for the other two the list is
        // already closed.
        list.hide();
    }
    EXPECT_FALSE(DropDown::userTappedOutside()) << "nothing open, nothing used up";
}

TEST_F(DropDownTest, AnchorIsHeldWeakly) {
    DropDown list;
    list.setDataSource({"a"});
    list.setAnchorView(anchor.get());
    // The fixture still owns the view, so this covers an anchor that is alive but in no window,
    // apart from the destroyed one below.
    anchor->removeFromSuperview();
    EXPECT_FALSE(list.show().canBeDisplayed) << "an anchor off screen cannot show a list";
    EXPECT_EQ(lines.size(), 1u);

    std::weak_ptr<UIView> watch = anchor;
    // After the removal this was the last owner, so watch expires only if the list holds no share
    // of its own.
    anchor.reset();
    EXPECT_TRUE(watch.expired()) << "the list does not keep its anchor";
    EXPECT_EQ(list.anchorView(), nullptr);
    EXPECT_FALSE(list.show().canBeDisplayed);
    EXPECT_FALSE(list.isVisible());

    {
        // The list dies at the end of this block while still open. The static record of the open
        // list must be cleared by then, or visible() would return a dangling pointer.
        auto open = std::make_unique<DropDown>();
        auto onScreen = std::make_shared<UIView>(CGRect{0, 0, 10, 10});
        window->addSubview(onScreen);
        open->setAnchorView(onScreen.get());
        open->show();
        EXPECT_EQ(DropDown::visible(), open.get());
    }
    EXPECT_EQ(DropDown::visible(), nullptr) << "a destroyed list is no longer the open one";
}

}  // namespace
