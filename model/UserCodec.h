#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Records.h"
#include "platform/json/JsonValue.h"

namespace model {

// The outcome of reading a user document: every user, or the reason nothing was read.
struct DecodedUsers {
    std::vector<a_User> users;
    std::string error;  // empty on success

    bool ok() const { return error.empty(); }
};

// Reads a user document (UTF-8 JSON array of user objects). Keys are required and typed as in
// the records; null, 0/1 for a boolean and fractional or out-of-range integers are refused;
// integer keys accept whole numbers written as 12.0 or 1e2; unknown keys are ignored. An
// object anywhere in a user that names a key twice refuses the document (which value counts
// would be a guess): `user 2, closet item 5: the key "price" appears twice (line 9, column 7)`.
// "distance" keeps a JSON string and is "1.2 mi" otherwise.
// The first fault stops the whole read; its text names the place and the key, counting users
// and items from 1: `user 2, closet item 5, "price": expected a number, found a string`.
// Bytes with 64 spare bytes of capacity after them (as readWholeFile leaves) are read in place;
// others are copied into a padded buffer first.
// A document laid out as encodeUsers writes it is read user by user, in parts on several
// threads; `userStarts` (when given) then receives where each user's object starts in `bytes`,
// and is left empty when the bytes were read otherwise.
DecodedUsers decodeUsers(const std::string& bytes, std::vector<std::size_t>* userStarts = nullptr);
// The same for a document already parsed straight (platform::JsonValue::parsePaddedStraight of
// the document's bytes): the same users, or the same refusal, as decodeUsers of those bytes
// (a key named twice without its line and column: a tree keeps no bytes).
DecodedUsers decodeUsers(const platform::JsonValue& document);

// Pretty-printed JSON of the users (one key per line, two-space indent, keys in record order).
// Nothing when a price is not finite or a text is not valid UTF-8: neither could be read back.
std::optional<std::string> encodeUsers(const std::vector<a_User>& users);

// The pieces encodeUsers puts around and between the users, for writers that keep each
// user's text apart: kDocumentOpen, user, kUserSeparator, user, ..., kDocumentClose; no users
// at all is kEmptyDocument.
inline constexpr std::string_view kDocumentOpen = "[";
inline constexpr std::string_view kUserSeparator = ",";
inline constexpr std::string_view kDocumentClose = "\n]";
inline constexpr std::string_view kEmptyDocument = "[]";
inline constexpr std::size_t kDocumentFrame = 16;
// Each user's object opens and closes on a line of its own, indented by two.
inline constexpr std::string_view kUserOpen = "\n  {";
inline constexpr std::string_view kUserClose = "\n  }";

// Appends one user's object exactly as encodeUsers writes it. False, with `out` as it was,
// when a price is not finite or a text is not valid UTF-8.
bool appendEncodedUser(std::string& out, const a_User& user);
// About how many bytes appendEncodedUser adds for this user.
std::size_t encodedSizeEstimate(const a_User& user);

}  // namespace model
