#pragma once

// The settings screen the news feed opens: a circular profile picture, the person's name, and
// four rounded buttons: a new picture from the photo library, the password (there is none to
// change but a neighbour's, which opens a form of its own), how a friend's phone joins, and
// Save changes for the name. Each says what it did in one line under the buttons.
//
// In neighbours mode Invite friends asks the host for a new single-use invitation and shows its
// QR code with the link beneath; the person who started the host also has Neighbours, the list
// of who has joined.

#include <string>
#include <string_view>

#include "platform/storyboard/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImagePickerController.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIViewController.h"

namespace shell {

inline constexpr const char* kNoPasswordText = "Lendrobe on this computer needs no password.";
inline constexpr const char* kLoggingOutText = "Logging out\u2026";

class SettingsViewController : public platform::UIViewController,
                               public platform::UIImagePickerControllerDelegate,
                               public platform::UINavigationControllerDelegate {
public:
    platform::UIImageView* profileImage = nullptr;
    platform::UIButton* saveChanges = nullptr;
    platform::UIButton* inviteFriends = nullptr;
    platform::UIButton* changePassword = nullptr;
    platform::UIButton* changePicture = nullptr;
    platform::UITextField* nameField = nullptr;
    platform::UILabel* settingsMessage = nullptr;
    // The phone address's QR code, beside the message that gives the address.
    platform::UIImageView* inviteCode = nullptr;
    // Neighbours mode, for the person who started it: who has joined.
    platform::UIButton* neighboursButton = nullptr;
    // Neighbours mode, for anyone else, where the starter has Neighbours: this person's sessions
    // end, on every phone, and each page comes back to the start screens, to log in again.
    platform::UIButton* logOutButton = nullptr;

    static void bind(platform::ClassBinder<SettingsViewController>& b);

    void viewDidLoad() override;

    void changePictureButton(platform::UIView* sender);
    void changePasswordButton(platform::UIView* sender);
    void inviteFriendsButton(platform::UIView* sender);
    void saveChangesButton(platform::UIView* sender);
    void neighboursButtonPressed(platform::UIView* sender);
    void logOutPressed(platform::UIView* sender);

    void imagePickerControllerDidFinishPickingMediaWithInfo(
        platform::UIImagePickerController* picker, const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController* picker) override;

private:
    void say(std::string_view message);
    void showPicture();
    void showInviteCode(bool shown);
    // Neighbours mode: a new invitation from the host, its code above and its link beneath.
    void askForInvitation();
    void showInvitation(const std::string& link, const platform::UIImagePtr& code);
    void showNeighboursButton();
    void showLogOutButton();
    void openCamera();

    // The message's frame as laid out, which narrows while the code stands beside it.
    platform::CGRect messageFrame_;
    // An invitation is on its way: another tap waits for it.
    bool askingForInvitation_ = false;
    bool loggingOut_ = false;
};

}  // namespace shell
