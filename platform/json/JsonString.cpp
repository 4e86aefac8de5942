/*
 * Checks UTF-8 in two ways: a whole text through simdjson, or one sequence at a time for
 * appendJsonString, which in PageSafe calls in at each byte from 0x80 up and advances by the count
 * returned, so that count must never be 0.
 */
#include "platform/json/JsonString.h"

#include <simdjson.h>

namespace platform {

bool isValidUtf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

namespace json_string_detail {

std::size_t appendCheckedSequence(std::string& out, std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned codePoint = 0;
    // C0, C1, F5 and above, and stray continuation bytes match no range, so length stays 0 and
    // marks them malformed.
    if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
        codePoint = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        length = 3;
        codePoint = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
        codePoint = byte & 0x07;
    }
    // Tested before the loop so a sequence cut off by the end of the text is never read past it.
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) valid = false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (valid) {
        // Refuses overlong forms: E0 80 80 decodes to 0, below the 0x800 that three bytes must
        // reach.
        const unsigned minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        valid = codePoint >= minimum && codePoint <= 0x10FFFF && !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    }
    // A malformed sequence costs its first byte only: what follows is read afresh.
    if (!valid) {
        out.append("\\ufffd");
        return 1;
    }
    // Line and paragraph separators end a line for a script reading the text.
    if (codePoint == 0x2028 || codePoint == 0x2029) {
        out.append(codePoint == 0x2028 ? "\\u2028" : "\\u2029");
    } else {
        out.append(text.data() + at, length);
    }
    return length;
}

}  // namespace json_string_detail
}  // namespace platform
