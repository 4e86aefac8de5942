/*
 * Compares texts by their NFC form, with the cheap answers tried first: equal bytes, then ASCII,
 * and only then ICU. When ICU reports a failure the bytes are returned unchanged, so a comparison
 * falls back to plain byte equality.
 */
#include "platform/json/CanonicalText.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace platform {

bool isAsciiText(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative, so without the cast this test
        // would never hold.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

std::string canonicalText(std::string_view text) {
    std::string result;
    if (isAsciiText(text)) {
        result.assign(text);  // ASCII text is already in NFC
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) {
        // The normalisation data is part of the library itself; without it, compare as is.
        result.assign(text);
        return result;
    }
    // Ill-formed UTF-8 becomes U+FFFD here, so such text does not come back byte for byte.
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    icu::UnicodeString normal = nfc->normalize(unicode, status);
    if (U_FAILURE(status)) {
        result.assign(text);
        return result;
    }
    normal.toUTF8String(result);
    return result;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isAsciiText(a) && isAsciiText(b)) return false;
    return canonicalText(a) == canonicalText(b);
}

}  // namespace platform
