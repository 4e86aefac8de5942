// The launch and onboarding screens on the whole app: the mock contacts alert, the first
// screen, the sign-up form, and the road into the tab container.

#include "ShellAppFixture.h"

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UITextField.h"
#include "shell/StartViewController.h"

namespace shelltest {
namespace {

// Adds nothing to ShellAppTest; it gives these tests a suite name of their own.
class OnboardingTest : public ShellAppTest {};

TEST_F(OnboardingTest, TheStartScreenShowsFirstAndContinueAsksForContacts) {
    boot();
    EXPECT_EQ(visibleScreenClass(), "StartViewController");

    expectOk(app().tapText("Continue"));
    // The whole alert is checked on this one snapshot, so all the expectations below speak of the
    // same moment.
    const host::RenderTree shown = app().render();
    ASSERT_TRUE(shown.alert.has_value());
    EXPECT_EQ(shown.alert->title, "\"Facebook\" Would Like to Access Your Contacts");
    // Counts bytes, which pins the straight quotes: curly ones take three bytes each in UTF-8 and
    // would make it 49.
    EXPECT_EQ(shown.alert->title.size(), 45u);
    EXPECT_EQ(shown.alert->message, "");
    EXPECT_EQ(shown.alert->style, platform::UIAlertControllerStyleAlert);
    ASSERT_EQ(shown.alert->actions.size(), 2u);
    EXPECT_EQ(shown.alert->actions[0].title, "Don't Allow");
    EXPECT_EQ(shown.alert->actions[0].style, platform::UIAlertActionStyleCancel);
    EXPECT_EQ(shown.alert->actions[1].title, "OK");
    EXPECT_EQ(shown.alert->actions[1].style, platform::UIAlertActionStyleDefault);

    // The tint is read from the live controller instead of the snapshot. While the alert shows, it
    // is the topmost presented controller.
    auto* alert = dynamic_cast<platform::UIAlertController*>(app().device().window()->topmostPresentedViewController());
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->view()->tintColor(), nullptr);
    // Both sides are dereferenced, so the colours are compared by value, not by object.
    EXPECT_EQ(*alert->view()->tintColor(), *platform::UIColor::blueColor());
}

TEST_F(OnboardingTest, DontAllowLeavesTheStartScreenShowingAndPresentsNothing) {
    boot();
    expectOk(app().tapText("Continue"));
    expectOk(app().tapAlertAction("Don't Allow"));

    EXPECT_FALSE(app().render().alert.has_value());
    EXPECT_EQ(visibleScreenClass(), "StartViewController");
    // A null here means that the alert itself was dismissed and that no other screen took its
    // place.
    EXPECT_EQ(app().device().window()->rootViewController()->presentedViewController(), nullptr);

    // The alert can be asked for again, and this time accepted.
    expectOk(app().tapText("Continue"));
    expectOk(app().tapAlertAction("OK"));
    EXPECT_EQ(visibleScreenClass(), "FirstViewController");
}

TEST_F(OnboardingTest, OkPresentsTheFirstScreenOverTheStartScreen) {
    boot();
    expectOk(app().tapText("Continue"));
    expectOk(app().tapAlertAction("OK"));

    // The chain starts at the root controller. Two entries also prove that the alert is gone, as
    // it would otherwise be counted as well.
    const auto chain = app().device().window()->presentationChain();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0]->runtimeClassName(), "StartViewController");
    EXPECT_EQ(chain[1]->runtimeClassName(), "FirstViewController");
    EXPECT_EQ(chain[1]->sceneId(), "first");
}

TEST_F(OnboardingTest, ContinueWithFacebookPresentsTheNavigationAboveTheTabsOnTheClosetTab) {
    boot();
    openTabs();
    platform::UINavigationController* nav = navigation();
    ASSERT_NE(nav, nullptr);
    // The main screen is alone on the stack, so it is the navigation's root with nothing to go
    // back to.
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->viewControllers()[0]->runtimeClassName(), "MainViewController");
    EXPECT_EQ(app().device().window()->topmostPresentedViewController(), nav);
    // Tabs count from 0, so 1 is the second tab; the closet screen must also exist, not just be
    // selected.
    EXPECT_EQ(tabs()->selectedIndex, 1);
    EXPECT_NE(app().screen("ClosetViewController"), nullptr);
}

// Both sign-up buttons lead into the tabs whatever the fields hold, empty ones included.
TEST_F(OnboardingTest, SignUpButtonsLeadIntoTheTabsWhateverTheFieldsHold) {
    struct Case {
        const char* button;
        const char* username;
        const char* email;
        const char* password;
    };
    const Case cases[] = {
        {"Sign up", "", "", ""},
        {"Sign up", "wren", "wren@example.org", "secret"},
        {"Log in", "", "", ""},
        {"Log in", "wren", "not an address", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " with username '" + c.username + "'");
        // The app boots four times within this one test. Resetting first keeps values left by one
        // case from reaching the next.
        shell::resetAppValues();
        boot();
        expectOk(app().tapText("Continue"));
        expectOk(app().tapAlertAction("OK"));
        expectOk(app().tapText("Sign up with email"));
        ASSERT_EQ(visibleScreenClass(), "SignUpViewController");
        // Each pair deduces to two const char pointers, which gives the braced list the single
        // element type it needs.
        for (auto [outlet, text] : {std::pair{"usernameField", c.username}, std::pair{"emailField", c.email},
                                    std::pair{"passwordField", c.password}}) {
            // An empty string points straight at its terminator, so nothing is typed and the field
            // stays as the form opened it. The cases with empty fields therefore cover a form
            // nobody touched.
            if (*text) expectOk(app().typeText(outlet, text));
        }
        expectOk(app().tapText(c.button));
        // The navigation controller is the one presented, yet the visible class is that of the
        // screen inside it.
        EXPECT_EQ(visibleScreenClass(), "MainViewController");
        EXPECT_NE(app().screen("ClosetViewController"), nullptr);
    }
}

TEST_F(OnboardingTest, ThePasswordFieldHidesWhatIsTyped) {
    boot();
    expectOk(app().tapText("Continue"));
    expectOk(app().tapAlertAction("OK"));
    expectOk(app().tapText("Sign up with email"));
    // The secure flag is read from the field itself; no text is typed, and the drawn output is not
    // looked at.
    auto* password = app().outlet<platform::UITextField>("passwordField");
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->isSecureTextEntry());
}

}  // namespace
}  // namespace shelltest
