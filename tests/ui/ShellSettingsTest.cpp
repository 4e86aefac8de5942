// The settings screen, opened from the news feed of the whole app.

#include "ShellAppFixture.h"

#include "platform/ui/UIImageView.h"
#include "shell/SettingsViewController.h"

namespace shelltest {
namespace {

class ShellSettingsTest : public ShellAppTest {
protected:
    shell::SettingsViewController* openSettings() {
        openTabs();
        pressTab(2);
        const std::uint64_t settingsButton = controlWithAction("pressedSettings");
        EXPECT_NE(settingsButton, 0u) << "no settings button on the news feed";
        expectOk(app().device().tap(settingsButton));
        return dynamic_cast<shell::SettingsViewController*>(visibleScreen());
    }
};

TEST_F(ShellSettingsTest, TheNewsFeedOpensSettingsWithARoundPictureAndRoundedButtons) {
    boot();
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    ASSERT_NE(navigation(), nullptr);
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);

    ASSERT_NE(settings->profileImage->image(), nullptr);
    EXPECT_EQ(settings->profileImage->image()->catalogueName(), "images/wren.png");
    EXPECT_TRUE(settings->profileImage->image()->hasPixels());
    EXPECT_DOUBLE_EQ(settings->profileImage->layer().cornerRadius, settings->profileImage->frame().width() / 2);
    EXPECT_TRUE(settings->profileImage->clipsToBounds());
    for (platform::UIButton* button :
         {settings->inviteFriends, settings->saveChanges, settings->changePicture, settings->changePassword}) {
        SCOPED_TRACE(button->titleLabel()->text());
        EXPECT_DOUBLE_EQ(button->layer().cornerRadius, 7.0);
        EXPECT_TRUE(button->clipsToBounds());
    }

    // Its buttons do nothing; the bar's back control returns to the feed.
    expectOk(app().tap("saveChanges"));
    EXPECT_EQ(visibleScreen(), settings);
    expectOk(app().tapBackButton());
    EXPECT_EQ(visibleScreenClass(), "MainViewController");
    EXPECT_EQ(tabs()->selectedIndex, 2);
}

TEST_F(ShellSettingsTest, ACatalogueWithoutThePictureLeavesItEmpty) {
    fs::remove(bundle() / "Assets" / "images" / "wren.png");
    boot();
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    EXPECT_EQ(settings->profileImage->image(), nullptr);
    EXPECT_DOUBLE_EQ(settings->profileImage->layer().cornerRadius, settings->profileImage->frame().width() / 2);
}

}  // namespace
}  // namespace shelltest
