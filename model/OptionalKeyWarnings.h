#pragma once

#include <string>
#include <vector>

#include "platform/json/JsonValue.h"

namespace model {

// The optional item keys that a document holds with a kind the app cannot use. The reader
// leaves such a key out and keeps the item; these texts say where it was, for a person who
// checks the document: `user 2, closet item 5, "description": expected a string, found a
// number; read as absent`. Users and items count from 1; null means none and is no fault.
// Anything that is not a list of user objects gives no warning here (the reader refuses it).
// A "return_claimed" on an item that is not lent out is read as absent and told too.
// A user's "saved" is checked too: not a list, an entry that is no whole number, a repeat, or
// an id that no closet holds.
std::vector<std::string> optionalKeyWarnings(const platform::JsonValue& document);

}  // namespace model
