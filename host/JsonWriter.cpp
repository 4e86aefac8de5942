/*
 * Appends JSON straight onto a caller's string: quoted text, numbers, and object members.
 * JsonObjectWriter adds the opening brace when made and the closing one when destroyed, so nesting
 * follows C++ scopes, and an inner writer has to end before its parent writes another key. Between
 * those, key places the commas and hands back the same string for the value.
 */
#include "host/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace host {

void appendJsonText(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    auto escapeUnit = [&out](unsigned unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
    };
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '<': case '>': case '&': escapeUnit(byte); break;
                default:
                    if (byte < 0x20 || byte == 0x7F) escapeUnit(byte);
                    else out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        // A well-formed UTF-8 sequence is copied; anything else becomes U+FFFD.
        std::size_t length = 0;
        unsigned codePoint = 0;
        // The lead byte sets the length and gives the first bits. 0xC0 and 0xC1 could only start
        // overlong forms and 0xF5 upwards would pass U+10FFFF, so they keep length 0 and count as
        // malformed, as does a stray continuation byte.
        if (byte >= 0xC2 && byte <= 0xDF) { length = 2; codePoint = byte & 0x1F; }
        else if (byte >= 0xE0 && byte <= 0xEF) { length = 3; codePoint = byte & 0x0F; }
        else if (byte >= 0xF0 && byte <= 0xF4) { length = 4; codePoint = byte & 0x07; }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if (valid) {
            // Rejects overlong forms, surrogates and values past the Unicode range. For example,
            // E0 80 80 decodes to 0, below the 0x800 that three bytes require.
            const unsigned minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            valid = codePoint >= minimum && codePoint <= 0x10FFFF &&
                    !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        }
        if (!valid) {
            out += "\\ufffd";
            // Only one byte is skipped, so decoding resumes at the next one: a cut-off E2 82 at
            // the end yields two replacement characters.
            ++i;
            continue;
        }
        if (codePoint == 0x2028 || codePoint == 0x2029) {
            escapeUnit(codePoint);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    out += '"';
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Negative zero compares equal to 0, so this assignment drops its sign.
    if (value == 0) value = 0;  // no "-0"
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) {
        out += "null";
        return;
    }
    // to_chars writes no terminating null, so the end pointer marks where the digits stop.
    out.append(buffer, end);
}

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendJsonText(out, text);
    return out;
}

// The value must be appended to the returned string before the next call, since that call writes
// its comma at once.
std::string& JsonObjectWriter::key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    appendJsonText(out_, name);
    out_ += ':';
    return out_;
}

// An empty list is written as [] rather than being left out.
void JsonObjectWriter::texts(std::string_view name, const std::vector<std::string>& values) {
    std::string& out = key(name);
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        appendJsonText(out, values[i]);
    }
    out += ']';
}

}  // namespace host
