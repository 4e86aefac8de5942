#pragma once

// A person's picture as the screens show it. A neighbour who has just signed up has an empty
// profPic, and a picture may have gone: both show the catalogue's plain placeholder instead of
// an empty circle. Nothing is written to the document for it.

#include <string_view>

#include "platform/graphics/UIImage.h"

namespace model {

// The catalogue name of the picture shown for a person who has none.
inline constexpr std::string_view kPlaceholderProfilePicture = "profile_placeholder";

// The picture `profPic` names, or the placeholder when it is empty or names no picture.
platform::UIImagePtr profilePicture(std::string_view profPic);

}  // namespace model
