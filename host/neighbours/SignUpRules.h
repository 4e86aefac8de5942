#pragma once

// What a sign-up may carry. The app checks first, to answer at once; the gateway checks again,
// because the app's checks are only as good as the page that sent the text.
//
// Decisions:
// - A name is trimmed of spaces at both ends, then holds 1 to 64 characters (code points, not
//   bytes), no control character, and valid UTF-8. Two people may share a name: their
//   user_IDs tell them apart.
// - An e-mail is trimmed, has something on both sides of one "@", no space or control
//   character, at most 254 bytes; two accounts never share one, compared without case.
// - A password has at least 8 characters and at most kMaxPasswordBytes bytes: hashing a
//   megabyte on every attempt would be a way to keep the computer busy.

#include <optional>
#include <string>
#include <string_view>

namespace host::neighbours {

inline constexpr std::size_t kMaxNameCharacters = 64;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::size_t kMinPasswordCharacters = 8;
inline constexpr std::size_t kMaxPasswordBytes = 1024;

// The name as it is kept, or nothing with the sentence to show in `refusal`.
std::optional<std::string> acceptedName(std::string_view name, std::string& refusal);
std::optional<std::string> acceptedEmail(std::string_view email, std::string& refusal);
bool acceptedPassword(std::string_view password, std::string& refusal);

// The e-mail as accounts compare it: ASCII letters in lower case.
std::string emailKey(std::string_view email);

// Code points of valid UTF-8, or nothing.
std::optional<std::size_t> utf8Characters(std::string_view text);

}  // namespace host::neighbours
