#pragma once

#include <string>
#include <string_view>

namespace host::web {

// The per-launch secret that the printed address carries. 32 random bytes from the operating
// system's generator, written as 64 lowercase hex digits.
std::string makeAccessToken();

// Compares two texts in time that depends only on their lengths, so a guesser learns nothing
// from how fast a wrong token is refused.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace host::web
