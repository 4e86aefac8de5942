#pragma once

// Finds an object that names a key twice, for readers that refuse such documents: which of
// the two values counts is a guess that another reader (an editor, an older program) may make
// the other way, so the document would mean two things. The user document decoder walks the
// fast reader's elements itself (see JsonReader.h), so the search takes one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonScan.h"

namespace platform {

struct RepeatedKey {
    std::vector<JsonPathStep> path;  // the steps from `value` into the object
    std::string key;                           // as read (escapes resolved)
};

// The first key, in document order, that an object inside `value` (itself included) names a
// second time; nothing when none does.
std::optional<RepeatedKey> firstRepeatedKey(JsonElement value);

// Where, in the document's bytes, `key` appears the second time in the first object that
// repeats a key: "line 9, column 7". Nothing when the bytes show no such repeat as written
// (a repeat written with escapes, "a" and "\u0061", is one only once read).
std::optional<std::string> repeatedKeyLineAndColumn(std::string_view bytes, std::string_view key);

}  // namespace platform
