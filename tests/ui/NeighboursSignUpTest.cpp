// A guest's app of neighbours mode on the whole app, with the test as the host at the other end
// of the channel: the start screens lead to the sign-up form and no further until the host says
// who the guest is.

#include "NeighboursFixture.h"

#include "platform/ui/UITextField.h"
#include "shell/Credentials.h"

namespace shelltest {
namespace {

class NeighboursSignUpTest : public NeighboursAppTest {
protected:
    // Boots a guest's app (with an invitation when `maySignUp`) and walks to the first screen,
    // then to the sign-up form by `formButton`.
    void bootGuest(bool maySignUp, const char* formButton = "Sign up with email") {
        bootPerson(std::nullopt, maySignUp);
        expectOk(app().tapText("Continue"));
        expectOk(app().tapAlertAction("OK"));
        expectOk(app().tapText(formButton));
        ASSERT_EQ(visibleScreenClass(), "SignUpViewController");
    }

    void fill(const std::string& name, const std::string& email, const std::string& password) {
        for (auto [outlet, text] : {std::pair{"usernameField", name}, std::pair{"emailField", email},
                                    std::pair{"passwordField", password}}) {
            expectOk(app().typeText(outlet, text, "SignUpViewController"));
        }
    }

    // What the host does for a sign-up before it answers: the new person joins the document.
    void addUserToDocument(std::int64_t id, const std::string& name) {
        json users = document();
        users.push_back({{"user_ID", id}, {"profPic", ""}, {"owner", name}, {"distance", "0.3 mi"},
                         {"borrowed", json::array()}, {"closet", json::array()}});
        writeText(documentFile(), users.dump(2));
    }
};

TEST_F(NeighboursSignUpTest, AnInvitedGuestSignsUpAndLandsOnTheTabsAsTheNewUser) {
    bootGuest(true);
    fill("  Sam Green ", "sam@example.org", "correct horse");
    expectOk(app().tapText("Sign up"));

    const json request = gateway().nextRequest();
    EXPECT_EQ(request["signUp"], (json{{"name", "Sam Green"}, {"email", "sam@example.org"}, {"password", "correct horse"}}));
    const std::int64_t id = request["id"].get<std::int64_t>();
    // Waiting for the host: the form stays and draws, and keeps no password.
    EXPECT_EQ(visibleScreenClass(), "SignUpViewController");
    EXPECT_EQ(app().outlet<platform::UITextField>("passwordField")->text(), "");
    EXPECT_EQ(app().render().screen.width, 375);
    expectOk(app().tapText("Sign up"));
    EXPECT_FALSE(gateway().hasUnread()) << "a second tap while the first waits asks nothing";
    for (const std::string& line : app().consoleLines()) EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;

    addUserToDocument(250, "Sam Green");
    gateway().answer({{"id", id}, {"signedIn", {{"user_ID", 250}}}});
    ASSERT_TRUE(runUntil([&] { return tabs() != nullptr; })) << visibleScreenClass();
    EXPECT_EQ(model::currentUserID(), 250);
    EXPECT_EQ(model::currentUser().owner, "Sam Green");
    EXPECT_FALSE(model::isGuest());
    EXPECT_EQ(tabs()->selectedIndex, 1) << "on the closet, as the single-person app arrives";
}

TEST_F(NeighboursSignUpTest, ARefusedLogInShowsTheHostsSentenceAndTheNextTryMaySucceed) {
    bootGuest(false);
    fill("Sam Green", "sam@example.org", "wrong password");
    expectOk(app().tapText("Log in"));
    json request = gateway().nextRequest();
    EXPECT_EQ(request["logIn"], (json{{"who", "sam@example.org"}, {"password", "wrong password"}}))
        << "the e-mail address names one person: it is the one sent";
    gateway().answer({{"id", request["id"]}, {"refused", "That password is not the one for this account."}});
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value(); }));
    EXPECT_EQ(alertTitle(), "That password is not the one for this account.");
    expectOk(app().tapAlertAction("OK"));
    EXPECT_EQ(visibleScreenClass(), "SignUpViewController");
    EXPECT_TRUE(model::isGuest());

    // By name alone this time.
    expectOk(app().typeText("emailField", "", "SignUpViewController"));
    expectOk(app().typeText("passwordField", "right password", "SignUpViewController"));
    expectOk(app().tapText("Log in"));
    request = gateway().nextRequest();
    EXPECT_EQ(request["logIn"], (json{{"who", "Sam Green"}, {"password", "right password"}}));
    gateway().answer({{"id", request["id"]}, {"signedIn", {{"user_ID", 7}}}});
    ASSERT_TRUE(runUntil([&] { return tabs() != nullptr; })) << visibleScreenClass();
    EXPECT_EQ(model::currentUserID(), 7);
}

// Every road of the start screens, for a guest: none reaches the tabs, and the ones the form
// can answer at once ask the host nothing.
TEST_F(NeighboursSignUpTest, NoRoadOfTheStartScreensReachesTheTabsBeforeSignIn) {
    struct Case {
        const char* what;
        bool maySignUp;
        std::string name;
        const char* email;
        const char* password;
        const char* button;
        const char* alert;  // nothing: the host is asked
        const char* formButton = "Sign up with email";
    };
    const auto repeated = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) text += piece;
        return text;
    };
    const Case cases[] = {
        {"sign-up without an invitation", false, "Sam", "sam@example.org", "long enough", "Sign up",
         shell::kSignUpNeedsInvitationText},
        {"empty form", true, "", "", "", "Sign up", shell::kNameMissingText},
        {"a name of spaces", true, "    ", "sam@example.org", "long enough", "Sign up", shell::kNameMissingText},
        {"a name with a control character", true, "Sam\x07", "sam@example.org", "long enough", "Sign up",
         shell::kNameControlText},
        {"a name of 65 characters", true, std::string(65, 'a'), "a@b", "long enough", "Sign up",
         shell::kNameTooLongText},
        {"a name of 64 two-byte characters", true, repeated("\u00e9", 64), "a@b", "long enough", "Sign up", nullptr},
        {"an e-mail without @", true, "Sam", "sam.example.org", "long enough", "Sign up", shell::kEmailMissingText},
        {"a password of 7", true, "Sam", "sam@example.org", "1234567", "Sign up", shell::kPasswordShortText},
        {"log-in without anyone", false, " ", "", "long enough", "Log in", shell::kWhoMissingText},
        {"log-in without a password", false, "Sam", "", "", "Log in", shell::kPasswordMissingText},
        {"a log-in the host has not answered", false, "Sam", "", "whatever", "Log in", nullptr},
        // A guest's "Continue with Facebook" opens the form, not the tabs.
        {"the first screen's other button", true, "Sam", "sam@example.org", "long enough", "Sign up", nullptr,
         "Continue with Facebook"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::resetAppValues();
        bootGuest(c.maySignUp, c.formButton);
        fill(c.name, c.email, c.password);
        expectOk(app().tapText(c.button));
        if (c.alert) {
            EXPECT_EQ(alertTitle(), c.alert);
            EXPECT_FALSE(gateway().hasUnread()) << "answered at once, without the host";
            expectOk(app().tapAlertAction("OK"));
        } else {
            EXPECT_TRUE(gateway().hasUnread());
        }
        EXPECT_EQ(tabs(), nullptr);
        EXPECT_EQ(visibleScreenClass(), "SignUpViewController");
        EXPECT_EQ(model::currentUserID(), model::kNobody);
    }
}

// The host went away while a log-in waited: the wait ends in plain words, and the app is told to
// stop.
TEST_F(NeighboursSignUpTest, AHostThatGoesAwayEndsTheWaitInPlainWords) {
    bootGuest(false);
    fill("Sam", "", "long enough");
    expectOk(app().tapText("Log in"));
    (void)gateway().nextRequest();
    gateway().close();
    // The reader thread posts the refusal and then tells that the host is gone: the alert may
    // show before it has told.
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value() && hostGone_.load(); }))
        << alertTitle() << "; told the host is gone: " << hostGone_.load();
    EXPECT_EQ(alertTitle(), host::web::kHostGoneSentence);
    EXPECT_EQ(tabs(), nullptr);
}

// Lines of the host that make no sense are dropped with a console line; the waiting request
// hears a plain refusal when its own answer is the one that cannot be read.
TEST_F(NeighboursSignUpTest, AnUnreadableAnswerIsRefusedAndStrayLinesAreIgnored) {
    bootGuest(false);
    fill("Sam", "", "long enough");
    expectOk(app().tapText("Log in"));
    const json request = gateway().nextRequest();
    gateway().send("not json\n{\"id\":999,\"signedIn\":{\"user_ID\":5}}\n");
    gateway().send(std::string(host::web::PersonChannel::kLineLimit + 10, 'x') + "\n");
    gateway().answer({{"id", request["id"]}, {"signedIn", {{"user_ID", "five"}}}});
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value(); }));
    EXPECT_EQ(alertTitle(), host::web::kUnreadableAnswerSentence);
    EXPECT_EQ(model::currentUserID(), model::kNobody) << "the stray signedIn for id 999 changed nobody";
    const std::vector<std::string> lines = app().consoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Neighbours: ignored a line"); }),
              2)
        << "the line that is no JSON and the answer no request waits for";
    EXPECT_TRUE(app().printed("Neighbours: dropped a line of the host longer than 64 KiB"));
}

}  // namespace
}  // namespace shelltest
