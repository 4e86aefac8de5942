/*
 * Checks which lifecycle callbacks screens get, in which order, and what state the window, the
 * navigation stack and the bar are left in. Recording controllers append entries such as
 * "A.willAppear" to a log shared through the fixture, and the transition table compares whole
 * logs. Since building a scene can write to the same log, it has to be empty when the step under
 * test begins. The later tests look at refused presentations, ownership of popped screens and the
 * navigation bar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "LifecycleRecorder.h"
#include "platform/foundation/Console.h"
#include "platform/ui/UINavigationController.h"

namespace {

using namespace lifecycle_test;
using platform::UINavigationController;
using platform::UIViewController;

TEST(ViewController, ViewLoadsLazilyAndViewDidLoadRunsOnce) {
    auto log = std::make_shared<Log>();
    auto screen = std::make_shared<RecordingController>("A", log);
    EXPECT_FALSE(screen->isViewLoaded());
    EXPECT_TRUE(log->empty());
    // This first request loads the view. The second returns the same pointer and adds nothing to
    // the log, which is why one entry is expected after both.
    platform::UIView* first = screen->view();
    EXPECT_EQ(screen->view(), first);
    EXPECT_EQ(*log, (Log{"A.viewDidLoad"}));
    EXPECT_EQ(first->owningViewController(), screen.get());
}

// Each case builds a scene, runs one transition and expects the callbacks in UIKit's order.
struct TransitionCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Whatever the log holds when this returns is compared, so the function must clear any entries
    // that come from its own preparation.
    std::function<void(ScreenFixture&)> run;
    Log expected;
};

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, CallbacksComeInUIKitOrder) {
    ScreenFixture fixture;
    GetParam().run(fixture);
    EXPECT_EQ(*fixture.log, GetParam().expected);
}

// Builds a shown stack from bottom to top: {"A", "B"} makes A the root and pushes B. The list
// needs at least one name. The log is cleared at the end, so a case that uses this expects only
// what its own transition adds.
std::shared_ptr<UINavigationController> navWith(ScreenFixture& f, std::vector<std::string> names) {
    auto nav = UINavigationController::initWithRootViewController(f.make(names[0]));
    f.show(nav);
    for (std::size_t i = 1; i < names.size(); ++i) nav->pushViewController(f.make(names[i]), false);
    f.log->clear();
    return nav;
}

// Pushing and popping tell the leaving screen didDisappear before the other one gets didAppear;
// presenting and dismissing full screen do it the other way round. The logs are compared as soon
// as the transition call returns, so even animated ones must have sent all their callbacks by
// then.
INSTANTIATE_TEST_SUITE_P(
    ViewController, Transitions,
    ::testing::Values(
        TransitionCase{"Push",
                       [](ScreenFixture& f) { navWith(f, {"A"})->pushViewController(f.make("B"), true); },
                       {"B.willMove", "B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear",
                        "B.didAppear", "B.didMove"}},
        TransitionCase{"Pop",
                       [](ScreenFixture& f) { navWith(f, {"A", "B"})->popViewControllerAnimated(true); },
                       {"B.willMove(nil)", "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear",
                        "B.didMove(nil)"}},
        TransitionCase{"PopToSkipsTheScreensInBetween",
                       [](ScreenFixture& f) {
                           // B and C are removed without ever being visible, so only D and A get
                           // appearance callbacks. The parent moves are filtered out, and the case
                           // makes no claim about them.
                           auto nav = navWith(f, {"A", "B", "C", "D"});
                           nav->popToViewController(nav->viewControllers()[0].get(), true);
                           f.log->erase(std::remove_if(f.log->begin(), f.log->end(),
                                                       [](const std::string& e) { return e.find("Move") != std::string::npos; }),
                                        f.log->end());
                       },
                       {"D.willDisappear", "A.willAppear", "D.didDisappear", "A.didAppear"}},
        TransitionCase{"PresentFullScreen",
                       [](ScreenFixture& f) {
                           auto a = f.make("A");
                           // Showing a screen through the fixture leaves the log empty, which is
                           // why A's own loading and first appearance are not in the expected
                           // list.
                           f.show(a);
                           a->presentViewController(f.make("B"), true);
                       },
                       {"B.viewDidLoad", "A.willDisappear", "B.willAppear", "B.didAppear", "A.didDisappear"}},
        TransitionCase{"Dismiss",
                       [](ScreenFixture& f) {
                           auto a = f.make("A");
                           f.show(a);
                           a->presentViewController(f.make("B"), true);
                           // Leaves out the entries from presenting B, so the list starts with the
                           // dismissal.
                           f.log->clear();
                           // The completion writes to the same log as the screens, so the
                           // comparison also proves that it runs after the last callback.
                           a->dismissViewControllerAnimated(true, [&f] { f.log->push_back("completion"); });
                       },
                       {"B.willDisappear", "A.willAppear", "A.didAppear", "B.didDisappear", "completion"}},
        TransitionCase{"PresentFromAChildGoesThroughTheContainerChain",
                       [](ScreenFixture& f) {
                           auto nav = navWith(f, {"A"});
                           // The call is made on a child, but the expected callbacks are the same
                           // as when A is the window's root screen: A is told that it disappears
                           // although its container does the presenting.
                           nav->topViewController()->presentViewController(f.make("B"), false);
                       },
                       {"B.viewDidLoad", "A.willDisappear", "B.willAppear", "B.didAppear", "A.didDisappear"}},
        TransitionCase{"ContainmentSwapOfChildren",
                       [](ScreenFixture& f) {
                           auto parent = f.make("P");
                           f.show(parent);
                           auto first = f.make("C1");
                           // Adding the child sends willMove by itself, but didMove has to be
                           // called by hand once the view is in place. Adding the view to a parent
                           // on screen loads it and sends both appearance callbacks in between.
                           parent->addChildViewController(first);
                           parent->view()->addSubview(first->viewPointer());
                           first->didMoveToParentViewController(parent.get());
                           auto second = f.make("C2");
                           // Leaving one tab, showing the other, in the tab container's order.
                           first->willMoveToParentViewController(nullptr);
                           // Leaving mirrors joining: willMove(nil) is sent by hand above, taking
                           // the view out sends the two disappearance callbacks, and
                           // removeFromParentViewController sends didMove(nil) itself.
                           first->view()->removeFromSuperview();
                           first->removeFromParentViewController();
                           parent->addChildViewController(second);
                           parent->view()->addSubview(second->viewPointer());
                           second->didMoveToParentViewController(parent.get());
                       },
                       {"C1.willMove", "C1.viewDidLoad", "C1.willAppear", "C1.didAppear", "C1.didMove",
                        "C1.willMove(nil)", "C1.willDisappear", "C1.didDisappear", "C1.didMove(nil)", "C2.willMove",
                        "C2.viewDidLoad", "C2.willAppear", "C2.didAppear", "C2.didMove"}},
        TransitionCase{"ContainerForwardsItsAppearanceToItsChild",
                       [](ScreenFixture& f) {
                           auto parent = f.make("P");
                           auto child = f.make("C");
                           parent->addChildViewController(child);
                           parent->view()->addSubview(child->viewPointer());
                           child->didMoveToParentViewController(parent.get());
                           // The child is attached while the parent is off screen, and its view is
                           // loaded by then. What remains after clearing is the appearance alone,
                           // with the parent told before the child at both steps.
                           f.log->clear();
                           f.window->setRootViewController(parent);
                           f.window->makeKeyAndVisible();
                       },
                       {"P.willAppear", "C.willAppear", "P.didAppear", "C.didAppear"}},
        TransitionCase{"PushOffScreenSendsNoAppearance",
                       [](ScreenFixture& f) {
                           // The stack is never put in a window, so neither view is loaded and no
                           // appearance is sent, while the parent moves still arrive.
                           auto nav = UINavigationController::initWithRootViewController(f.make("A"));
                           nav->pushViewController(f.make("B"), false);
                       },
                       {"A.willMove", "A.didMove", "B.willMove", "B.didMove"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewController, PresentingWhilePresentingWarnsAndShowsNothing) {
    ScreenFixture f;
    std::vector<std::string> lines;
    platform::ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto a = f.make("A");
    f.show(a);
    auto b = f.make("B");
    a->presentViewController(b, false);
    // Clears what presenting B logged, so the empty log below speaks for the refused attempt only.
    f.log->clear();
    auto c = f.make("C");
    bool completed = false;
    // A refused presentation must leave no trace besides the warning: C's view is not loaded, C
    // gets no presenter, and the completion is not called.
    a->presentViewController(c, false, [&] { completed = true; });
    EXPECT_EQ(a->presentedViewController(), b.get());
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_FALSE(c->isViewLoaded());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(f.log->empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Warning: Attempt to present C on A which is already presenting B");
}

TEST(ViewController, PresentingFromAScreenThatIsNotShownWarns) {
    ScreenFixture f;
    std::vector<std::string> lines;
    platform::ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
    // Made but never shown, so its view is in no window and there is nothing to present over.
    auto offScreen = f.make("A");
    offScreen->presentViewController(f.make("B"), false);
    EXPECT_EQ(offScreen->presentedViewController(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("not in the window hierarchy"), std::string::npos);
}

TEST(ViewController, FullScreenPresentationReplacesTheWindowContentUntilDismissed) {
    ScreenFixture f;
    auto a = f.make("A");
    f.show(a);
    auto b = f.make("B");
    a->presentViewController(b, false);
    // The covered screen's view is taken out of the window, not just hidden behind the new one,
    // and the dismissal has to put it back.
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(b->view()->window(), f.window.get());
    EXPECT_EQ(f.window->topmostPresentedViewController(), b.get());
    b->dismissViewControllerAnimated(false);  // a presented screen may dismiss itself
    EXPECT_EQ(a->view()->window(), f.window.get());
    EXPECT_EQ(b->view()->window(), nullptr);
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST(Navigation, PopToAScreenNotOnTheStackChangesNothing) {
    ScreenFixture f;
    std::vector<std::string> lines;
    platform::ScopedConsoleSink sink([&](std::string_view line) { lines.emplace_back(line); });
    auto nav = navWith(f, {"A", "B"});
    auto stranger = f.make("X");
    // The result lists the popped screens, so an empty one means that nothing was removed.
    EXPECT_TRUE(nav->popToViewController(stranger.get(), false).empty());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Only the refusal is about navigation (the bar's first text may also report on fonts).
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("popToViewController"); }),
              1);
    EXPECT_TRUE(f.log->empty());
}

// A screen leaving by a pop still finds its navigation controller in viewWillDisappear (the
// mock camera shows the bar again from there).
class BarRestoringController : public UIViewController {
public:
    // Filled while the callback runs, because the link to the navigation controller is gone once
    // the pop is over and could not be checked afterwards.
    UINavigationController* seenInWillDisappear = nullptr;
    void viewWillDisappear(bool animated) override {
        UIViewController::viewWillDisappear(animated);
        seenInWillDisappear = navigationController();
    }
};

TEST(Navigation, APoppedScreenStillHasItsNavigationControllerWhenToldItWillDisappear) {
    ScreenFixture f;
    auto nav = navWith(f, {"A"});
    // Held by the test as well, so the screen outlives the pop and both its recorded and its
    // current navigation controller can be read.
    auto leaving = std::make_shared<BarRestoringController>();
    nav->pushViewController(leaving, false);
    nav->popToViewController(nav->viewControllers().front().get(), true);
    EXPECT_EQ(leaving->seenInWillDisappear, nav.get());
    EXPECT_EQ(leaving->navigationController(), nullptr);
}

TEST(Navigation, PoppedScreensAreReleased) {
    ScreenFixture f;
    auto nav = navWith(f, {"A", "B", "C"});
    // Weak pointers watch the screens without owning them. They expire only if neither the stack
    // nor anything left over from the animated pop still holds a reference when the call returns.
    std::weak_ptr<UIViewController> b = nav->viewControllers()[1];
    std::weak_ptr<UIViewController> c = nav->viewControllers()[2];
    nav->popToRootViewControllerAnimated(true);
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(c.expired());
}

TEST(Navigation, BackButtonLeftItemAndHiddenBar) {
    ScreenFixture f;
    auto nav = navWith(f, {"A", "B"});
    auto* bar = nav->navigationBar();
    auto* top = nav->topViewController();
    // The title is changed after the screen is already on top, so the bar has to follow its item
    // live and not only at a push.
    top->setTitle("Detail");
    EXPECT_EQ(bar->titleLabel()->text(), "Detail");
    EXPECT_FALSE(bar->backButton()->isHidden());

    // A left item replaces the back button; hiding and showing the back button keeps it so.
    bool backTapped = false;
    top->navigationItem().setHidesBackButton(true);
    top->navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::initWithTitle(
        "Back", platform::UIBarButtonItemStyleDone, [&](platform::UIBarButtonItem*) { backTapped = true; }));
    // Allowing the back button again must not bring it back while a left item is set; the left
    // item wins whatever the order of the calls.
    top->navigationItem().setHidesBackButton(false);
    EXPECT_TRUE(bar->backButton()->isHidden());
    EXPECT_TRUE(bar->leftItemButton()->userTapped());
    EXPECT_TRUE(backTapped);
    // A left item runs only its own handler. The stack still holds two screens, so the tap did not
    // pop as well.
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // With the left item gone the back button returns, since it was allowed again above.
    top->navigationItem().setLeftBarButtonItem(nullptr);
    EXPECT_TRUE(bar->backButton()->userTapped());  // the back button pops one level
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(bar->backButton()->isHidden());  // nothing below the root

    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(bar->isHidden());
    // The popped screen may be gone by now, so the new top screen is asked for instead of using
    // the older pointer. With the bar hidden it fills all 375 by 667.
    EXPECT_EQ(nav->topViewController()->view()->frame(), (platform::CGRect{0, 0, 375, 667}));
    nav->setNavigationBarHidden(false, false);
    // The bar takes 44 from the top: 667 - 44 = 623.
    EXPECT_EQ(nav->topViewController()->view()->frame(), (platform::CGRect{0, 44, 375, 623}));
    EXPECT_FALSE(bar->backButton()->userTapped());  // hidden: a tap does nothing
}

TEST(Navigation, NavigationControllerIsFoundThroughParents) {
    ScreenFixture f;
    auto nav = navWith(f, {"Main"});
    auto child = f.make("Tab");
    // The child has no place on the stack itself, so the lookup has to climb through its parent; a
    // screen without a parent finds none.
    nav->topViewController()->addChildViewController(child);
    EXPECT_EQ(child->navigationController(), nav.get());
    EXPECT_EQ(f.make("Loose")->navigationController(), nullptr);
}

}  // namespace
