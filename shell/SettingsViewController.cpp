#include "shell/SettingsViewController.h"

#include <algorithm>
#include <memory>
#include <string>

#include "closet/AddItemState.h"
#include "closet/PhotoSourceSheet.h"
#include "model/AppState.h"
#include "model/ImageRetriever.h"
#include "model/NeighbourLink.h"
#include "model/PhoneAddress.h"
#include "model/ProfilePicture.h"
#include "platform/graphics/UIImage.h"
#include "platform/storyboard/UIStoryboard.h"
#include "platform/ui/UIAlertController.h"
#include "shell/Credentials.h"
#include "shell/Invitation.h"
#include "shell/ProfileChanges.h"

namespace shell {

namespace {

// Whose picture the layout's settings picture is.
constexpr std::int64_t kLayoutPictureUserID = 123;

}  // namespace

void SettingsViewController::bind(platform::ClassBinder<SettingsViewController>& b) {
    b.outlet("profileImage", &SettingsViewController::profileImage);
    b.outlet("saveChanges", &SettingsViewController::saveChanges);
    b.outlet("inviteFriends", &SettingsViewController::inviteFriends);
    b.outlet("inviteCode", &SettingsViewController::inviteCode);
    b.outlet("changePassword", &SettingsViewController::changePassword);
    b.outlet("changePicture", &SettingsViewController::changePicture);
    b.outlet("nameField", &SettingsViewController::nameField);
    b.outlet("settingsMessage", &SettingsViewController::settingsMessage);
    b.action("changePictureButton", &SettingsViewController::changePictureButton);
    b.action("changePasswordButton", &SettingsViewController::changePasswordButton);
    b.action("inviteFriendsButton", &SettingsViewController::inviteFriendsButton);
    b.action("saveChangesButton", &SettingsViewController::saveChangesButton);
    b.outlet("neighboursButton", &SettingsViewController::neighboursButton);
    b.action("neighboursButtonPressed", &SettingsViewController::neighboursButtonPressed);
    b.outlet("logOutButton", &SettingsViewController::logOutButton);
    b.action("logOutPressed", &SettingsViewController::logOutPressed);
}

void SettingsViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    showPicture();
    if (nameField) nameField->setText(model::currentUser().owner);
    for (platform::UIButton* button : {inviteFriends, saveChanges, changePicture, changePassword}) {
        if (!button) continue;
        button->layer().setCornerRadius(7.0);
        button->setClipsToBounds(true);
    }
    if (model::neighboursMode() && model::currentUserID() == model::kStarterUserID) showNeighboursButton();
    // The starter's way in is the address Lendrobe printed, with no password to log in again.
    if (model::neighboursMode() && !model::isGuest() && model::currentUserID() != model::kStarterUserID) {
        showLogOutButton();
    }
}

// Beside Invite friends, which gives it the right half of its row.
void SettingsViewController::showNeighboursButton() {
    if (!neighboursButton || !inviteFriends) return;
    const platform::CGRect invite = inviteFriends->frame();
    inviteFriends->setFrame(platform::CGRect(invite.minX(), invite.minY(),
                                             neighboursButton->frame().minX() - 8 - invite.minX(), invite.height()));
    neighboursButton->setHidden(false);
}

void SettingsViewController::showLogOutButton() {
    if (!logOutButton || !inviteFriends) return;
    const platform::CGRect invite = inviteFriends->frame();
    inviteFriends->setFrame(platform::CGRect(invite.minX(), invite.minY(),
                                             logOutButton->frame().minX() - 8 - invite.minX(), invite.height()));
    logOutButton->setHidden(false);
}

// The host ends the sessions and stops this app: what follows is the page's, which comes back
// to the start screens. Only a refusal is left for this screen to show.
void SettingsViewController::logOutPressed(platform::UIView*) {
    const auto& mode = model::neighboursMode();
    if (!mode || !mode->link || loggingOut_) return;
    loggingOut_ = true;
    say(kLoggingOutText);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    mode->link->logOut([weakSelf](const model::NeighbourAnswer& answer) {
        auto self = std::static_pointer_cast<SettingsViewController>(weakSelf.lock());
        if (!self) return;
        self->loggingOut_ = false;
        if (answer.kind == model::NeighbourAnswer::Kind::refused) self->say(answer.sentence);
        else if (answer.kind != model::NeighbourAnswer::Kind::loggedOut) self->say(kUnexpectedAnswerText);
    });
}

void SettingsViewController::neighboursButtonPressed(platform::UIView*) {
    performSegueWithIdentifier("toNeighbours", this);
}

// The signed-in person's photo once they picked one; until then the layout's picture, which is
// of the person who started the app (user 123): a neighbour sees their own picture, or the
// placeholder, never hers.
void SettingsViewController::showPicture() {
    if (!profileImage) return;
    const std::string& picked = model::currentUser().profPic;
    if (model::ImageRetriever::hasFilePrefix(picked)) {
        profileImage->setImage(model::imageForReference(picked));
    } else if (model::currentUserID() == kLayoutPictureUserID) {
        profileImage->setImage(platform::UIImage::imageNamed("images/wren.png"));
    } else {
        profileImage->setImage(model::profilePicture(picked));
    }
    profileImage->setAccessibilityLabel(model::currentUser().owner);
    profileImage->layer().setCornerRadius(profileImage->frame().width() / 2);
    profileImage->setClipsToBounds(true);
}

void SettingsViewController::say(std::string_view message) {
    showInviteCode(false);
    if (!settingsMessage) return;
    settingsMessage->setText(std::string(message));
    settingsMessage->setHidden(message.empty());
}

// The same choice as adding an item: the mock camera or the photo library.
void SettingsViewController::changePictureButton(platform::UIView*) {
    closet::presentPhotoSourceSheet(*this, "Change picture", &SettingsViewController::openCamera);
}

// The camera hands its photo back here instead of opening the add-item form.
void SettingsViewController::openCamera() {
    auto board = storyboard();
    auto* navigation = navigationController();
    if (!board || !navigation) return;
    auto camera = board->instantiateViewControllerWithIdentifier("CameraViewController");
    if (!camera) return;
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    closet::cameraPhotoTaker() = [weakSelf](platform::UIImagePtr photo) {
        auto self = std::static_pointer_cast<SettingsViewController>(weakSelf.lock());
        const ProfileOutcome outcome = changeProfilePicture(photo);
        if (!self) return;
        if (outcome == ProfileOutcome::Saved) self->showPicture();
        self->say(profileMessage(outcome));
    };
    navigation->pushViewController(camera, true);
}

void SettingsViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    platform::UIImagePickerController*, const platform::UIImagePickerInfo& info) {
    platform::UIImagePtr image;
    for (const std::string& key : {platform::UIImagePickerControllerEditedImage, platform::UIImagePickerControllerOriginalImage}) {
        auto found = info.find(key);
        if (!image && found != info.end() && found->second && found->second->hasPixels()) image = found->second;
    }
    if (!image) return;
    dismissViewControllerAnimated(true);
    const ProfileOutcome outcome = changeProfilePicture(image);
    if (outcome == ProfileOutcome::Saved) showPicture();
    say(profileMessage(outcome));
}

void SettingsViewController::imagePickerControllerDidCancel(platform::UIImagePickerController*) {
    dismissViewControllerAnimated(true);
}

// A neighbour's password is the host's to keep, changed on a form of its own. The starter, who
// comes in by the address Lendrobe printed, has none, as the single-person app has none.
void SettingsViewController::changePasswordButton(platform::UIView*) {
    if (model::neighboursMode() && !model::isGuest() && model::currentUserID() != model::kStarterUserID) {
        say("");
        return performSegueWithIdentifier("toChangePassword", this);
    }
    say(kNoPasswordText);
}

void SettingsViewController::inviteFriendsButton(platform::UIView*) {
    if (model::neighboursMode()) return askForInvitation();
    const auto& address = model::phoneAddress();
    say(address ? std::string(kInviteLead) + *address : std::string(kHowToInvite));
    showInviteCode(address && model::phoneAddressCode());
}

// The code stands at the message's right end, and the message makes room for it.
void SettingsViewController::showInviteCode(bool shown) {
    if (!inviteCode || !settingsMessage) return;
    if (messageFrame_.width() <= 0) messageFrame_ = settingsMessage->frame();
    inviteCode->setHidden(!shown);
    if (!shown) {
        settingsMessage->setFrame(messageFrame_);
        return;
    }
    const platform::CGFloat side = inviteCode->frame().width();
    inviteCode->setImage(model::phoneAddressCode());
    inviteCode->setAccessibilityLabel("QR code of " + *model::phoneAddress());
    inviteCode->setFrame(platform::CGRect(messageFrame_.maxX() - side, messageFrame_.minY(), side, side));
    settingsMessage->setFrame(platform::CGRect(messageFrame_.minX(), messageFrame_.minY(),
                                               messageFrame_.width() - side - 8, messageFrame_.height()));
}

void SettingsViewController::askForInvitation() {
    if (askingForInvitation_ || !model::neighboursMode()->link) return;
    askingForInvitation_ = true;
    say(kMakingInvitationText);
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    model::neighboursMode()->link->invite([weakSelf](const model::NeighbourAnswer& answer) {
        auto self = std::static_pointer_cast<SettingsViewController>(weakSelf.lock());
        if (!self) return;
        self->askingForInvitation_ = false;
        if (answer.kind == model::NeighbourAnswer::Kind::invitation) return self->showInvitation(answer.link, answer.code);
        self->say(answer.kind == model::NeighbourAnswer::Kind::refused ? answer.sentence
                                                                      : std::string(kUnexpectedAnswerText));
    });
}

// The code, as large as the room above Save changes allows, and the link under it as text, to
// read out or copy. Without room for a code that a camera can read, the link alone.
void SettingsViewController::showInvitation(const std::string& link, const platform::UIImagePtr& code) {
    say(link);
    if (!code || !inviteCode || !settingsMessage) return;
    constexpr platform::CGFloat kLinkHeight = 56;  // three lines: a link is long
    constexpr platform::CGFloat kLargestCode = 120;
    constexpr platform::CGFloat kSmallestCode = 64;
    const platform::CGFloat top = messageFrame_.minY();
    const platform::CGFloat bottom = saveChanges ? saveChanges->frame().minY() - 8 : messageFrame_.maxY();
    const platform::CGFloat side = std::min(kLargestCode, bottom - top - kLinkHeight - 4);
    if (side < kSmallestCode) return;
    inviteCode->setImage(code);
    inviteCode->setAccessibilityLabel("QR code of " + link);
    inviteCode->setFrame(platform::CGRect(messageFrame_.minX() + (messageFrame_.width() - side) / 2, top, side, side));
    inviteCode->setHidden(false);
    settingsMessage->setFrame(platform::CGRect(messageFrame_.minX(), top + side + 4, messageFrame_.width(), kLinkHeight));
}

void SettingsViewController::saveChangesButton(platform::UIView*) {
    if (nameField) nameField->resignFirstResponder();
    const ProfileOutcome outcome = changeDisplayName(nameField ? nameField->text() : std::string());
    if (outcome == ProfileOutcome::Saved && nameField) nameField->setText(model::currentUser().owner);
    say(profileMessage(outcome));
}

}  // namespace shell
