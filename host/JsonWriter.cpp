/*
 * Appends JSON text, numbers and object members straight onto a caller's string. key() puts the
 * comma and the colon, and a member is complete only once its value has been appended to the
 * string key() returns, which must happen before the next key() call.
 */
#include "host/JsonWriter.h"

#include <charconv>
#include <cmath>

#include "platform/json/JsonString.h"

namespace host {

void appendJsonText(std::string& out, std::string_view text) {
    platform::appendJsonString(out, text, platform::JsonEscaping::PageSafe);
}

void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // -0.0 compares equal to 0, so this assignment drops its sign.
    if (value == 0) value = 0;  // no "-0"
    char buffer[32];
    // Without a format argument to_chars takes the shorter of fixed and scientific notation, so
    // 100000 is written as 1e+05.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc{}) {
        out += "null";
        return;
    }
    out.append(buffer, end);
}

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    appendJsonText(out, text);
    return out;
}

std::string& JsonObjectWriter::key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    appendJsonText(out_, name);
    out_ += ':';
    return out_;
}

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
