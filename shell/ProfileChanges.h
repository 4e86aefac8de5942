#pragma once

#include <string>
#include <string_view>

#include "platform/graphics/UIImage.h"

namespace shell {

enum class ProfileOutcome {
    // Every entry of the signed-in user in users() and currentUser() changed; document written.
    Saved,
    // The name holds nothing but spaces. Nothing changed.
    NameEmpty,
    // The name is longer than kLongestDisplayName characters or holds a control character.
    NameUnusable,
    // The photo could not be written as a JPEG. Nothing changed.
    PhotoUnusable,
    // users() holds no entry for the signed-in user. Nothing changed.
    UserUnknown,
    // The document could not be written; users(), currentUser() and the photos are as before.
    SaveFailed,
};

inline constexpr std::size_t kLongestDisplayName = 60;

// What the settings screen says after each.
std::string_view profileMessage(ProfileOutcome outcome);

// The signed-in user's display name becomes `name` without the spaces around it.
ProfileOutcome changeDisplayName(std::string_view name);

// The photo is saved as a picked item photo is ("SavedImage<n>" in the documents folder) and
// the signed-in user's profPic becomes its file URL text, so every screen draws it.
ProfileOutcome changeProfilePicture(const platform::UIImagePtr& photo);

}  // namespace shell
