#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One step from a document's top level towards a place inside it: an element's index in a
// list, or a member's key in an object.
struct JsonPathStep {
    bool isIndex = false;
    std::size_t index = 0;  // 0-based, when isIndex
    std::string key;        // as written between the quotes, when not
};

// A place in a document and what is wrong there.
struct JsonPlace {
    std::size_t offset = 0;  // bytes from the start
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in characters (a UTF-8 sequence counts once)
    std::string problem;     // "expected ',' or ']'", "invalid escape in a text", ...
    std::vector<JsonPathStep> path;  // the members that enclose the place, outermost first

    // "line 3, column 14"
    std::string lineAndColumn() const;
};

// What a careful walk over a document's bytes finds. The fast reader says only that a
// document is refused; this walk says where and why, so the message can point at it.
struct JsonScan {
    // The first place where the bytes stop being exactly one JSON value (depth limit
    // included); nothing when they are one.
    std::optional<JsonPlace> fault;
    // Integers too large for 64 bits (below -2^63 or above 2^64 - 1) are valid JSON that the
    // fast reader refuses: the offset just past each, and where the first one is.
    std::vector<std::size_t> bigIntegerEnds;
    std::optional<JsonPlace> firstBigInteger;
    // The first key that an object names a second time (valid JSON, but which of the two
    // values counts is each reader's guess): the place of its second appearance, the key the
    // path's last step. Keys compare as written, escapes and all.
    std::optional<JsonPlace> firstRepeatedKey;
};

// Walks the bytes as JSON (RFC 8259, UTF-8, at most `maxDepth` nested lists and objects).
JsonScan scanJson(std::string_view bytes, std::size_t maxDepth = 1024);

// The bytes with ".0" after each integer that scanJson found too large for 64 bits, so a
// reader takes it as the nearest double instead of refusing the document.
std::string withBigIntegersAsDoubles(std::string_view bytes, const std::vector<std::size_t>& bigIntegerEnds);

// A UTF-8 byte-order mark at the start, which some editors write; it is not part of the JSON.
std::string_view withoutByteOrderMark(std::string_view bytes);

}  // namespace platform
