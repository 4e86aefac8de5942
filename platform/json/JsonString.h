#pragma once

// The one JSON string writer: every text the app writes as JSON (the user document, the host's
// replies and events) is quoted and escaped here.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class JsonEscaping {
    // What JSON itself asks, and no more, so a document keeps its texts readable: '"' and '\'
    // and every control character (\b \f \n \r \t by their letters, the others as \u00XX).
    // Every other byte is copied as it is, malformed UTF-8 included: a writer that must not
    // produce it checks its output (isValidUtf8).
    Minimal,
    // Also safe inside a page's script and on one event-stream line: <, >, &, DEL, U+2028 and
    // U+2029 become \u escapes (so do \b and \f), and malformed UTF-8 becomes U+FFFD.
    PageSafe,
};

// Appends `text` as a JSON string literal, quotes included.
inline void appendJsonString(std::string& out, std::string_view text, JsonEscaping escaping);

// Whether the bytes are well-formed UTF-8 (the check the JSON reader itself makes).
bool isValidUtf8(std::string_view bytes);

namespace json_string_detail {

// What each byte becomes: 0 itself, 'u' \u00XX, '8' the start of a sequence that PageSafe
// checks (appendCheckedSequence), any other letter '\' and that letter.
using EscapeTable = std::array<char, 256>;

constexpr EscapeTable makeEscapeTable(JsonEscaping escaping) {
    EscapeTable table{};
    for (int c = 0; c < 0x20; ++c) table[c] = 'u';
    table['"'] = '"';
    table['\\'] = '\\';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    if (escaping == JsonEscaping::Minimal) {
        table['\b'] = 'b';
        table['\f'] = 'f';
    } else {
        table['<'] = 'u';
        table['>'] = 'u';
        table['&'] = 'u';
        table[0x7F] = 'u';
        for (int c = 0x80; c < 0x100; ++c) table[c] = '8';
    }
    return table;
}

inline constexpr EscapeTable kMinimal = makeEscapeTable(JsonEscaping::Minimal);
inline constexpr EscapeTable kPageSafe = makeEscapeTable(JsonEscaping::PageSafe);

// Appends the UTF-8 sequence that starts at text[at] as PageSafe writes it (copied, escaped,
// or U+FFFD for a malformed one) and returns how many bytes of `text` it took.
std::size_t appendCheckedSequence(std::string& out, std::string_view text, std::size_t at);

inline void appendEscapedByte(std::string& out, unsigned char c, char escape) {
    if (escape == 'u') {
        static constexpr char kHex[] = "0123456789abcdef";
        const char sequence[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(sequence, 6);
    } else {
        const char sequence[2] = {'\\', escape};
        out.append(sequence, 2);
    }
}

}  // namespace json_string_detail

// Inline: the user document's encoder writes a dozen texts per item, most of them with nothing
// to escape, and copies each as one run.
void appendJsonString(std::string& out, std::string_view text, JsonEscaping escaping) {
    using namespace json_string_detail;
    const EscapeTable& table = escaping == JsonEscaping::Minimal ? kMinimal : kPageSafe;
    out.push_back('"');
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const char escape = table[c];
        if (escape == 0) {
            ++i;
            continue;
        }
        out.append(text.data() + runStart, i - runStart);
        if (escape == '8') {
            i += appendCheckedSequence(out, text, i);
        } else {
            appendEscapedByte(out, c, escape);
            ++i;
        }
        runStart = i;
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out.push_back('"');
}

}  // namespace platform
