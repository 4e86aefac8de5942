/*
 * Lower-cases, normalises and splits text. lowerCased asks isAscii first and changes ASCII letters
 * byte by byte, going through ICU's UTF-16 string only when some byte is 0x80 or above.
 * wordsAtSpaces copies no text, so the text behind its argument must outlive the words it returns.
 */
#include "browse/TextMatching.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/json/CanonicalText.h"

namespace browse {

bool isAscii(std::string_view text) {
    for (char c : text) {
        // Where char is signed, the byte 0xC3 reads as -61 and would pass for ASCII without the
        // cast.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string lowerCased(std::string_view text) {
    std::string result;
    if (isAscii(text)) {
        result.assign(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    // The root locale: no Turkish or Lithuanian special cases, whatever the device says.
    unicode.toLower(icu::Locale::getRoot());
    // toUTF8String appends to its argument, so result must still be empty here.
    unicode.toUTF8String(result);
    return result;
}

std::string canonicalForm(std::string_view text) { return platform::canonicalText(text); }

std::vector<std::string_view> wordsAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        std::size_t space = text.find(' ', start);
        // The rest is kept even when empty: for "a " the second pass starts at 2, the text's
        // length, where substr still gives an empty view.
        if (space == std::string_view::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

}  // namespace browse
