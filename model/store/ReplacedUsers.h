#pragma once

// How a document text written by another app on the same document differs from the store's:
// the same users in the same order, with some users' objects replaced (each change rewrites
// the whole file, but a borrow replaces two users' objects and leaves every other byte as
// it was). Finding which ones costs a comparison of the two texts, not a decoding.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "model/store/DocumentText.h"

namespace model {

struct ReplacedUsers {
    std::vector<std::size_t> users;  // indexes of the users whose objects differ, in order
    UserPlaces places;               // where every user's object lies in the new text
};

// `now` compared with `before`, whose users' objects lie at `places` (as encodeUsers lays a
// document out): which users' objects differ, when `now` is laid out alike with the same number
// of users, every other user's object byte for byte as it was, and at most `mostReplaced`
// differ. Nothing otherwise (a user added or removed, another layout, too many changed): the
// caller then reads the whole document.
std::optional<ReplacedUsers> replacedUsersIn(std::string_view before, const UserPlaces& places, std::string_view now,
                                             std::size_t mostReplaced);

}  // namespace model
