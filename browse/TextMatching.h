#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace browse {

// Text rules of the catalogue search and filters. Plain ASCII text (almost every name in a
// catalogue) is handled without any call into the Unicode library.

// Full, locale-independent Unicode lower-casing: U+0130 "İ" becomes "i" + U+0307, a capital
// sigma at the end of a word becomes the final form "ς". Invalid UTF-8 sequences become
// U+FFFD.
std::string lowerCased(std::string_view text);

// The canonical (NFC) form: canonically equivalent texts, such as a precomposed "é" and "e"
// followed by a combining acute accent, have the same canonical form, byte for byte.
std::string canonicalForm(std::string_view text);

// Cuts at every single space (" ") and keeps empty words: "" gives one empty word, "a  b"
// gives "a", "", "b", and " a" gives "", "a". The views point into `text`.
std::vector<std::string_view> wordsAtSpaces(std::string_view text);

bool isAscii(std::string_view text);

}  // namespace browse
