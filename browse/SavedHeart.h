#pragma once

#include <string_view>

namespace browse {

// The heart on a tile and on the item's screen: filled for a saved item, open for any other.
inline constexpr std::string_view kSavedHeart = "\u2665";
inline constexpr std::string_view kUnsavedHeart = "\u2661";

inline std::string_view heartText(bool saved) { return saved ? kSavedHeart : kUnsavedHeart; }

}  // namespace browse
