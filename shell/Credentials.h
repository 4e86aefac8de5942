#pragma once

// What the sign-up form checks before it asks the host of neighbours mode, so that a plain
// mistake is answered at once. The host checks everything again and decides the rest (an
// e-mail address already used, a wrong password).

#include <optional>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::size_t kMaxNameCharacters = 64;
inline constexpr std::size_t kMinPasswordCharacters = 8;

inline constexpr const char* kNameMissingText = "Please enter your name.";
inline constexpr const char* kNameTooLongText = "Your name can be at most 64 characters long.";
inline constexpr const char* kNameControlText = "Your name can only hold letters, digits, spaces and punctuation.";
inline constexpr const char* kEmailMissingText = "Please enter your e-mail address, with its @.";
inline constexpr const char* kPasswordShortText = "Your password needs at least 8 characters.";
inline constexpr const char* kWhoMissingText = "Please enter your name or e-mail address.";
inline constexpr const char* kPasswordMissingText = "Please enter your password.";
inline constexpr const char* kUnexpectedAnswerText = "Something went wrong on this computer. Please try again.";
inline constexpr const char* kSignUpNeedsInvitationText =
    "Signing up needs an invitation from a neighbour. If you have joined already, log in.";

// The text without the spaces, tabs and line breaks around it.
std::string trimmed(std::string_view text);

// The sentence to show for the first field that cannot be right, or nothing. `name` and `email`
// are taken as trimmed() gives them.
std::optional<std::string> signUpProblem(std::string_view name, std::string_view email, std::string_view password);
// A new password's, as sign-up checks it.
std::optional<std::string> passwordProblem(std::string_view password);
std::optional<std::string> logInProblem(std::string_view who, std::string_view password);

}  // namespace shell
