/*
 * Reads "borrowed" as a flag, taking no boolean value as false.
 */
#include "browse/LentOut.h"

namespace browse {

bool isLentOut(const platform::JsonValue& item) { return item["borrowed"].booleanValue().value_or(false); }

}  // namespace browse
