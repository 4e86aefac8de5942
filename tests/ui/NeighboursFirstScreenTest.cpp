// The first screen of an app, by who it serves: a signed-in person of neighbours mode, whose app
// the host starts again after its idle minutes or a crash, comes back to the tabs as themselves;
// a guest and the single-person app start on the start screen.

#include "NeighboursFixture.h"

#include "platform/ui/UILabel.h"

namespace shelltest {
namespace {

class NeighboursFirstScreenTest : public NeighboursAppTest {
protected:
    // What the person sees on the closet tab's heading, or why there is none.
    std::string closetOwnerShown() {
        auto* name = app().outlet<platform::UILabel>("profileName", "ClosetViewController");
        return name ? name->text() : std::string("(no closet on screen)");
    }
};

TEST_F(NeighboursFirstScreenTest, ASignedInPersonStartsOnTheTabsAndOthersOnTheStartScreen) {
    struct Case {
        const char* what;
        bool neighbours;
        std::optional<std::int64_t> person;  // nothing: a guest, or the single-person app
        const char* firstScreen;
        const char* owner = nullptr;  // the closet's heading, on the tabs
    };
    const Case cases[] = {
        {"the single-person app", false, std::nullopt, "StartViewController"},
        {"a guest with an invitation", true, std::nullopt, "StartViewController"},
        {"the person who started the host", true, 123, "MainViewController", "Wren A."},
        {"a neighbour who joined", true, 250, "MainViewController", "Sam Green"},
    };
    json users = document();
    users.push_back({{"user_ID", 250}, {"profPic", ""}, {"owner", "Sam Green"}, {"distance", "0.3 mi"},
                     {"borrowed", json::array()}, {"closet", json::array()}});
    writeText(documentFile(), users.dump(2));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell::resetAppValues();
        if (c.neighbours) {
            bootPerson(c.person, true);
        } else {
            boot();
        }
        EXPECT_EQ(visibleScreenClass(), c.firstScreen);
        if (!c.owner) {
            EXPECT_EQ(tabs(), nullptr);
            EXPECT_NE(app().findByText("Continue"), nullptr) << "the start screen's button is shown";
            continue;
        }
        ASSERT_NE(tabs(), nullptr);
        EXPECT_EQ(tabs()->selectedIndex, 1) << "on the closet, as the start screens' road arrives";
        EXPECT_EQ(model::currentUserID(), *c.person);
        EXPECT_EQ(closetOwnerShown(), c.owner);
        EXPECT_EQ(app().findByText("Continue"), nullptr) << "no start screen beneath or above";

        // The tabs work as on the road: the news tab opens, and settings opens from it.
        pressTab(2);
        expectOk(app().device().tap(controlWithAction("pressedSettings")));
        EXPECT_EQ(visibleScreenClass(), "SettingsViewController");
    }
}

}  // namespace
}  // namespace shelltest
