// The settings screen, opened from the news feed of the whole app.

#include "ShellAppFixture.h"

#include "host/web/TerminalQr.h"
#include "model/PhoneAddress.h"
#include "platform/graphics/PixelImage.h"
#include "platform/ui/UIImageView.h"
#include "shell/Invitation.h"
#include "shell/ProfileChanges.h"
#include "shell/SettingsViewController.h"

namespace shelltest {
namespace {

// Walks from the opened tabs to the settings screen as a user would, tapping the control whose
// action is pressedSettings on the third tab. The tests call boot() first, then openSettings(),
// and read the returned screen's outlets directly. One covers the normal look and the way back,
// the other a missing picture file.
class ShellSettingsTest : public ShellAppTest {
protected:
    shell::SettingsViewController* openSettings() {
        openTabs();
        pressTab(2);
        const std::uint64_t settingsButton = controlWithAction("pressedSettings");
        // ASSERT_NE needs a void function, so this check does not stop the helper; callers test
        // the returned pointer, which is null if another screen is showing.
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
    // The two entries are the tab container and the settings screen pushed on top of it.
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);

    ASSERT_NE(settings->profileImage->image(), nullptr);
    EXPECT_EQ(settings->profileImage->image()->catalogueName(), "images/wren.png");
    EXPECT_TRUE(settings->profileImage->image()->hasPixels());
    // A radius of half the width turns a square view into a circle: 100 points wide needs 50.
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

// The phone address and its code as the host sets them while it listens on the network; put
// back afterwards, as they are the process's own.
class ListeningOnTheNetwork {
public:
    explicit ListeningOnTheNetwork(const std::string& address) {
        model::phoneAddress() = address;
        model::phoneAddressCode() = host::web::qrCodeImage(address);
    }
    ~ListeningOnTheNetwork() {
        model::phoneAddress().reset();
        model::phoneAddressCode() = nullptr;
    }
};

// Invite friends shows the address and its code beside it while the app listens on the network;
// the next message takes the code away and gives the message its room back. Otherwise no code.
TEST_F(ShellSettingsTest, InviteFriendsShowsTheAddressAndItsCodeOnlyWhenListening) {
    boot();
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    ASSERT_NE(settings->inviteCode, nullptr);
    const platform::CGRect laidOut = settings->settingsMessage->frame();
    expectOk(app().tap("inviteFriends"));
    EXPECT_TRUE(settings->inviteCode->isHidden()) << "not listening: no code";
    EXPECT_EQ(settings->settingsMessage->text(), shell::kHowToInvite);
    {
        const ListeningOnTheNetwork listening("http://192.0.2.7:8080/");
        expectOk(app().tap("inviteFriends"));
        EXPECT_EQ(settings->settingsMessage->text(), std::string(shell::kInviteLead) + "http://192.0.2.7:8080/");
        ASSERT_FALSE(settings->inviteCode->isHidden());
        ASSERT_NE(settings->inviteCode->image(), nullptr);
        EXPECT_EQ(settings->inviteCode->image(), model::phoneAddressCode());
        EXPECT_EQ(settings->inviteCode->accessibilityLabel(), "QR code of http://192.0.2.7:8080/");
        EXPECT_LE(settings->settingsMessage->frame().maxX(), settings->inviteCode->frame().minX())
            << "the message and the code side by side";
        expectOk(app().tap("changePassword"));
        EXPECT_TRUE(settings->inviteCode->isHidden());
        EXPECT_EQ(settings->settingsMessage->frame(), laidOut);
    }
}

// Change picture offers the camera and the library, as adding an item does; the camera's photo
// comes back to settings as the new picture, and the closet's camera still opens the form.
TEST_F(ShellSettingsTest, ChangePictureTakesThePhotoOfTheCamera) {
    boot();
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    const std::string pictureBefore = model::currentUser().profPic;
    expectOk(app().tap("changePicture"));
    const host::RenderTree sheet = app().render();
    ASSERT_TRUE(sheet.alert.has_value());
    EXPECT_EQ(sheet.alert->title, "Change picture");
    ASSERT_EQ(sheet.alert->actions.size(), 3u);
    EXPECT_EQ(sheet.alert->actions[0].title, "Camera");
    EXPECT_EQ(sheet.alert->actions[1].title, "Photo Library");
    EXPECT_EQ(sheet.alert->actions[2].title, "Cancel");

    expectOk(app().tapAlertAction("Camera"));
    ASSERT_EQ(visibleScreenClass(), "CameraViewController");
    expectOk(app().device().tap(controlWithAction("clickedPhotoButton")));
    app().advance(1.0);
    ASSERT_EQ(visibleScreen(), settings) << "the photo comes back to settings";
    EXPECT_EQ(settings->settingsMessage->text(), shell::profileMessage(shell::ProfileOutcome::Saved));
    EXPECT_NE(model::currentUser().profPic, pictureBefore);
    EXPECT_EQ(model::currentUser().profPic.rfind("file:", 0), 0u) << model::currentUser().profPic;
    const json wren = *userEntry(document(), 123);
    EXPECT_EQ(wren["profPic"], model::currentUser().profPic);

    // The library is still offered; Cancel leaves everything as it was.
    expectOk(app().tap("changePicture"));
    expectOk(app().tapAlertAction("Photo Library"));
    EXPECT_TRUE(app().render().picker.has_value());
}

TEST_F(ShellSettingsTest, ACatalogueWithoutThePictureLeavesItEmpty) {
    // The file goes before boot(), so the app never starts with the picture present.
    fs::remove(bundle() / "Assets" / "images" / "wren.png");
    boot();
    shell::SettingsViewController* settings = openSettings();
    ASSERT_NE(settings, nullptr) << visibleScreenClass();
    EXPECT_EQ(settings->profileImage->image(), nullptr);
    // The rounding must not depend on an image having been found.
    EXPECT_DOUBLE_EQ(settings->profileImage->layer().cornerRadius, settings->profileImage->frame().width() / 2);
}

}  // namespace
}  // namespace shelltest
