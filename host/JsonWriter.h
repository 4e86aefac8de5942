#pragma once

// The JSON the host writes, built piece by piece without a document tree: every text through
// the one escaping function (platform/json/JsonString.h), every number through one formatter.
//
// Decisions:
// - Texts: quotes, backslashes, control characters, <, >, & and the line separators become
//   escapes (the output is safe inside a page and on one event-stream line); malformed UTF-8
//   becomes U+FFFD.
// - Numbers: the shortest digits that read back to the same value; no "-0"; a value that is
//   not finite is written as null, everywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

void appendJsonText(std::string& out, std::string_view text);
void appendJsonNumber(std::string& out, double value);
// A JSON string literal of the text, quotes included.
std::string jsonQuoted(std::string_view text);

class JsonObjectWriter {
public:
    explicit JsonObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
    ~JsonObjectWriter() { out_ += '}'; }
    JsonObjectWriter(const JsonObjectWriter&) = delete;
    JsonObjectWriter& operator=(const JsonObjectWriter&) = delete;

    // Writes the key and its colon; the caller writes the value into the returned string.
    std::string& key(std::string_view name);
    void text(std::string_view name, std::string_view value) { appendJsonText(key(name), value); }
    void textIfSet(std::string_view name, std::string_view value) {
        if (!value.empty()) text(name, value);
    }
    void number(std::string_view name, double value) { appendJsonNumber(key(name), value); }
    void whole(std::string_view name, std::uint64_t value) { key(name) += std::to_string(value); }
    void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
    void texts(std::string_view name, const std::vector<std::string>& values);
    // Copies an already written JSON value.
    void raw(std::string_view name, std::string_view json) { key(name) += json; }

private:
    std::string& out_;
    bool first_ = true;
};

}  // namespace host
