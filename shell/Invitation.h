#pragma once

namespace shell {

// What Invite friends says when the app listens on this computer alone: how to start it so
// that a phone can join.
inline constexpr const char* kHowToInvite =
    "To let a phone on your Wi-Fi join, start Lendrobe with --listen 0.0.0.0 and open the address it "
    "prints on the phone.";

// What it says while the host of neighbours mode makes a new invitation.
inline constexpr const char* kMakingInvitationText = "Making an invitation\u2026";

// What it says before the address a phone opens.
inline constexpr const char* kInviteLead = "On a phone on the same Wi-Fi, open ";

}  // namespace shell
