#include <gtest/gtest.h>

#include "LifecycleRecorder.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/PopBack.h"

namespace {

using lifecycle_test::ScreenFixture;

TEST(PopBack, GoesBackTheGivenNumberOfLevels) {
    struct Case {
        int stack;
        long levels;
        int remaining;
    } cases[] = {
        {2, 1, 1},  // back to the bottom screen
        {2, 2, 2},  // not more screens than levels: nothing
        {3, 2, 1},  // skips the middle screen
        {3, 0, 3},  // pops to the top itself
        {1, 1, 1},
        {3, -1, 3},  // a negative count is refused, never an index past the top
    };
    for (const auto& c : cases) {
        ScreenFixture f;
        auto nav = platform::UINavigationController::initWithRootViewController(f.make("S0"));
        f.show(nav);
        for (int i = 1; i < c.stack; ++i) nav->pushViewController(f.make("S" + std::to_string(i)), false);
        auto bottom = nav->viewControllers().front();
        platform::popBack(nav.get(), c.levels, true);
        ASSERT_EQ(static_cast<int>(nav->viewControllers().size()), c.remaining) << c.stack << " " << c.levels;
        EXPECT_EQ(nav->viewControllers().front(), bottom);
        EXPECT_TRUE(nav->topViewController()->isAppeared());
    }
}

TEST(PopBack, ScreenOutsideANavigationControllerDoesNothing) {
    ScreenFixture f;
    auto screen = f.make("Alone");
    f.show(screen);
    ASSERT_EQ(screen->navigationController(), nullptr);
    platform::popBack(screen->navigationController(), 1, true);  // must not crash
    EXPECT_TRUE(f.log->empty());
}

}  // namespace
