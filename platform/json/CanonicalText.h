#pragma once

#include <string>
#include <string_view>

namespace platform {

// The canonical (NFC) form of UTF-8 text: canonically equivalent texts, such as a precomposed
// "é" and "e" followed by a combining acute accent, have the same canonical form, byte for
// byte. ASCII text is returned as it is without a call into the Unicode library.
std::string canonicalText(std::string_view text);

// Whether two texts are canonically equivalent. Equal bytes answer at once; texts that differ
// and are both ASCII are never equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

bool isAsciiText(std::string_view text);

}  // namespace platform
