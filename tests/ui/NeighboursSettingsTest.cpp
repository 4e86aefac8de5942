// Settings of a signed-in person's app in neighbours mode, with the test as the host: Invite
// friends asks for an invitation and shows its code with the link beneath; the person who
// started the host also lists who has joined and removes people.

#include "NeighboursFixture.h"

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "model/ProfilePicture.h"
#include "shell/ChangePasswordViewController.h"
#include "shell/Credentials.h"
#include "shell/Invitation.h"
#include "shell/NeighboursViewController.h"
#include "shell/SettingsViewController.h"

namespace shelltest {
namespace {

class NeighboursSettingsTest : public NeighboursAppTest {
protected:
    // Settings of a fresh app: a person's app of neighbours mode, or the single-person app.
    shell::SettingsViewController* settingsOf(std::optional<std::int64_t> person) {
        shell::resetAppValues();
        if (person) {
            bootPerson(*person);
        } else {
            boot();
        }
        return openSettings();
    }

    shell::SettingsViewController* openSettings() {
        // A signed-in person's app of neighbours mode starts on the tabs.
        if (!model::neighboursMode()) openTabs();
        pressTab(2);
        expectOk(app().device().tap(controlWithAction("pressedSettings")));
        return dynamic_cast<shell::SettingsViewController*>(visibleScreen());
    }

    // The shown rows of the neighbours list: "name <email>".
    std::vector<std::string> rows() {
        std::vector<std::string> shown;
        for (const auto& cell : renderedCells("neighbourCell")) {
            shown.push_back(part(cell, "neighbourName")->text + " <" + part(cell, "neighbourEmail")->text + ">");
        }
        return shown;
    }
    void tapRemoveOnRow(std::size_t row) {
        const auto cells = renderedCells("neighbourCell");
        ASSERT_LT(row, cells.size());
        expectOk(app().device().tap(part(cells[row], "removeButton")->id));
    }
    std::string neighboursMessage() {
        auto* label = app().outlet<platform::UILabel>("neighboursMessage", "NeighboursViewController");
        return label && !label->isHidden() ? label->text() : std::string("(hidden)");
    }
};

// Only the person who started the host sees who has joined; the single-person app's settings
// stay as they are.
TEST_F(NeighboursSettingsTest, OnlyTheStarterHasTheNeighboursButton) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> person;  // nothing: the single-person app
        bool shown;
        std::string_view picture;  // the settings picture's catalogue name
    };
    const Case cases[] = {
        {"the single-person app", std::nullopt, false, "images/wren.png"},
        {"the starter in neighbours mode", 123, true, "images/wren.png"},
        {"a neighbour", 7, false, model::kPlaceholderProfilePicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::SettingsViewController* settings = settingsOf(c.person);
        ASSERT_NE(settings, nullptr) << visibleScreenClass();
        EXPECT_EQ(!settings->neighboursButton->isHidden(), c.shown);
        ASSERT_NE(settings->profileImage->image(), nullptr);
        EXPECT_EQ(settings->profileImage->image()->catalogueName(), c.picture) << "the person's own picture";
        const platform::CGRect invite = settings->inviteFriends->frame();
        if (c.shown) {
            EXPECT_LE(invite.maxX(), settings->neighboursButton->frame().minX()) << "side by side";
            EXPECT_EQ(invite.minY(), settings->neighboursButton->frame().minY());
        } else if (!c.person) {
            EXPECT_EQ(invite.width(), 295) << "Invite friends keeps its whole row";
        } else {
            EXPECT_LE(invite.maxX(), settings->logOutButton->frame().minX()) << "a neighbour's Log out takes its place";
        }
        // A neighbour has a password, changed on a form of its own; the starter, who comes in by
        // the printed address, has none, as the single-person app has none.
        expectOk(app().tap("changePassword"));
        if (c.person && *c.person != model::kStarterUserID) {
            EXPECT_EQ(visibleScreenClass(), "ChangePasswordViewController");
        } else {
            EXPECT_EQ(visibleScreenClass(), "SettingsViewController");
            EXPECT_EQ(settings->settingsMessage->text(), shell::kNoPasswordText);
        }
    }
}

// Log out is a neighbour's: beside Invite friends, asking the host, which then ends the
// sessions and stops this app. A refusal is said where the other buttons say things.
TEST_F(NeighboursSettingsTest, ANeighbourLogsOutBesideInviteFriends) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> person;
        bool shown;
    };
    const Case cases[] = {
        {"the single-person app", std::nullopt, false},
        {"the starter in neighbours mode", 123, false},
        {"a neighbour", 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::SettingsViewController* settings = settingsOf(c.person);
        ASSERT_NE(settings, nullptr) << visibleScreenClass();
        EXPECT_EQ(!settings->logOutButton->isHidden(), c.shown);
        if (!c.shown) continue;
        // Where the starter has Neighbours.
        EXPECT_LE(settings->inviteFriends->frame().maxX(), settings->logOutButton->frame().minX()) << "side by side";
        EXPECT_EQ(settings->inviteFriends->frame().minY(), settings->logOutButton->frame().minY());

        expectOk(app().tap("logOutButton"));
        const json request = gateway().nextRequest();
        EXPECT_EQ(request["logOut"], json::object());
        EXPECT_EQ(settings->settingsMessage->text(), shell::kLoggingOutText);
        expectOk(app().tap("logOutButton"));
        EXPECT_FALSE(gateway().hasUnread()) << "one at a time";
        gateway().answer({{"id", request["id"]}, {"refused", "Nobody is logged in here."}});
        ASSERT_TRUE(runUntil([&] { return settings->settingsMessage->text() != shell::kLoggingOutText; }));
        EXPECT_EQ(settings->settingsMessage->text(), "Nobody is logged in here.");
    }
}

// The form checks what it can at once, sends both passwords once, keeps neither, and says the
// host's answer under its button.
TEST_F(NeighboursSettingsTest, ANeighbourChangesTheirPasswordOnAFormOfItsOwn) {
    bootPerson(7);
    ASSERT_NE(openSettings(), nullptr) << visibleScreenClass();
    expectOk(app().tap("changePassword"));
    ASSERT_EQ(visibleScreenClass(), "ChangePasswordViewController");
    auto* form = dynamic_cast<shell::ChangePasswordViewController*>(visibleScreen());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->currentPasswordField->isSecureTextEntry());
    EXPECT_TRUE(form->newPasswordField->isSecureTextEntry());
    const auto type = [&](const std::string& current, const std::string& next) {
        expectOk(app().typeText("currentPasswordField", current, "ChangePasswordViewController"));
        expectOk(app().typeText("newPasswordField", next, "ChangePasswordViewController"));
    };
    const auto message = [&] { return form->passwordMessage->isHidden() ? std::string("(hidden)") : form->passwordMessage->text(); };

    // Plain mistakes are answered at once, nothing is sent, and what was typed stays to be mended.
    struct Mistake {
        const char* current;
        const char* next;
        const char* said;
    };
    for (const Mistake& m : {Mistake{"", "a new password", shell::kCurrentPasswordMissingText},
                             Mistake{"correct horse", "short", shell::kPasswordShortText},
                             Mistake{"correct horse", "", shell::kPasswordShortText}}) {
        SCOPED_TRACE(m.said);
        type(m.current, m.next);
        expectOk(app().tap("changeButton"));
        EXPECT_EQ(message(), m.said);
        EXPECT_FALSE(gateway().hasUnread());
        EXPECT_EQ(form->newPasswordField->text(), m.next);
    }

    // Each answer of the host, as it is said.
    struct Answer {
        json line;
        std::string said;
    };
    const Answer answers[] = {
        {{{"refused", "Your current password is not right."}}, "Your current password is not right."},
        {{{"passwordChanged", json::object()}}, shell::kPasswordChangedText},
        {{{"signedIn", {{"user_ID", 7}}}}, shell::kUnexpectedAnswerText},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.said);
        type("correct horse", "battery staple");
        expectOk(app().tap("changeButton"));
        json request = gateway().nextRequest();
        EXPECT_EQ(request["changePassword"], (json{{"current", "correct horse"}, {"new", "battery staple"}}));
        EXPECT_EQ(message(), shell::kChangingPasswordText);
        EXPECT_EQ(form->currentPasswordField->text(), "") << "no password stays on the screen";
        EXPECT_EQ(form->newPasswordField->text(), "");
        type("correct horse", "battery staple");
        expectOk(app().tap("changeButton"));
        EXPECT_FALSE(gateway().hasUnread()) << "one change at a time";
        json answer = a.line;
        answer["id"] = request["id"];
        gateway().answer(answer);
        ASSERT_TRUE(runUntil([&] { return message() != shell::kChangingPasswordText; }));
        EXPECT_EQ(message(), a.said);
    }
    for (const std::string& line : app().consoleLines()) {
        EXPECT_EQ(line.find("correct horse"), std::string::npos) << line;
        EXPECT_EQ(line.find("battery staple"), std::string::npos) << line;
    }
}

TEST_F(NeighboursSettingsTest, InviteFriendsShowsANewInvitationsCodeWithItsLinkBeneath) {
    bootPerson(7);
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    expectOk(app().tap("inviteFriends"));
    json request = gateway().nextRequest();
    EXPECT_EQ(request["invite"], json::object());
    EXPECT_EQ(settings->settingsMessage->text(), shell::kMakingInvitationText);
    expectOk(app().tap("inviteFriends"));
    EXPECT_FALSE(gateway().hasUnread()) << "one invitation at a time";

    const std::string link = "http://192.0.2.7:8080/join?invite=Qm9yb3dlZCBhIHNjYXJmIQ";
    gateway().answer({{"id", request["id"]}, {"invitation", {{"link", link}}}});
    ASSERT_TRUE(runUntil([&] { return !settings->inviteCode->isHidden(); }));
    EXPECT_EQ(settings->settingsMessage->text(), link);
    ASSERT_NE(settings->inviteCode->image(), nullptr);
    EXPECT_TRUE(settings->inviteCode->image()->hasPixels());
    EXPECT_EQ(settings->inviteCode->accessibilityLabel(), "QR code of " + link);
    const platform::CGRect code = settings->inviteCode->frame();
    const platform::CGRect text = settings->settingsMessage->frame();
    EXPECT_GE(code.width(), 100) << "large enough for a camera";
    EXPECT_LE(code.maxY(), text.minY()) << "the link beneath the code";
    EXPECT_LE(text.maxY(), settings->saveChanges->frame().minY()) << "above Save changes";
    EXPECT_NEAR(code.minX() + code.width() / 2, text.minX() + text.width() / 2, 0.5) << "centred over the link";

    // A refusal is said in the message line, and the old code goes.
    expectOk(app().tap("inviteFriends"));
    request = gateway().nextRequest();
    gateway().answer({{"id", request["id"]}, {"refused", "Too many open invitations. Try again tomorrow."}});
    ASSERT_TRUE(runUntil([&] { return settings->settingsMessage->text() != shell::kMakingInvitationText; }));
    EXPECT_EQ(settings->settingsMessage->text(), "Too many open invitations. Try again tomorrow.");
    EXPECT_TRUE(settings->inviteCode->isHidden());
}

TEST_F(NeighboursSettingsTest, TheStarterListsWhoJoinedAndRemovesAfterConfirming) {
    bootPerson(123);
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    expectOk(app().tap("neighboursButton"));
    ASSERT_EQ(visibleScreenClass(), "NeighboursViewController");
    EXPECT_EQ(neighboursMessage(), shell::kAskingWhoJoinedText);
    json request = gateway().nextRequest();
    EXPECT_EQ(request["people"], json::object());
    gateway().answer({{"id", request["id"]},
                      {"people", {{{"user_ID", 250}, {"name", "Sam Green"}, {"email", "sam@example.org"}},
                                  {{"user_ID", 251}, {"name", "Ada"}, {"email", "ada@example.org"}}}}});
    ASSERT_TRUE(runUntil([&] { return rows().size() == 2; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Sam Green <sam@example.org>", "Ada <ada@example.org>"}));
    EXPECT_EQ(neighboursMessage(), "(hidden)");

    // Cancel asks nothing.
    tapRemoveOnRow(0);
    EXPECT_EQ(alertTitle(), "Remove Sam Green?");
    EXPECT_EQ(app().render().alert->message, shell::kRemovalWarningText);
    expectOk(app().tapAlertAction("Cancel"));
    EXPECT_FALSE(gateway().hasUnread());

    // A refusal is shown, and the row stays.
    tapRemoveOnRow(1);
    expectOk(app().tapAlertAction("Remove"));
    request = gateway().nextRequest();
    EXPECT_EQ(request["remove"], (json{{"user_ID", 251}}));
    gateway().answer({{"id", request["id"]}, {"refused", "Ada has just been removed already."}});
    ASSERT_TRUE(runUntil([&] { return app().render().alert.has_value(); }));
    EXPECT_EQ(alertTitle(), "Ada has just been removed already.");
    expectOk(app().tapAlertAction("OK"));
    EXPECT_EQ(rows().size(), 2u);

    for (std::int64_t id : {250, 251}) {
        tapRemoveOnRow(0);
        expectOk(app().tapAlertAction("Remove"));
        request = gateway().nextRequest();
        EXPECT_EQ(request["remove"], (json{{"user_ID", id}}));
        const std::size_t before = rows().size();
        gateway().answer({{"id", request["id"]}, {"removed", {{"user_ID", id}}}});
        ASSERT_TRUE(runUntil([&] { return rows().size() == before - 1; }));
    }
    EXPECT_EQ(neighboursMessage(), shell::kNobodyJoinedText);
}

}  // namespace
}  // namespace shelltest
