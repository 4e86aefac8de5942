#pragma once

// For readers that walk a parsed JsonValue through the fast reader's views (the user document
// decoder): faster than member lookups, and the document is parsed only once.
#include "platform/json/JsonReader.h"
#include "platform/json/JsonValue.h"

namespace platform {

// The reader's element for `value`; valid while any value of its document lives. A null
// JsonValue (a missing member) gives a default element, which must not be read.
JsonElement elementOf(const JsonValue& value);

}  // namespace platform
