#pragma once

#include <cstdint>
#include <optional>

#include "platform/json/JsonValue.h"

namespace browse {

// The sort keys of an item object. An item without a key sorts after every item that has
// one, whatever the direction, so each order below is a strict weak ordering for any items:
// the items without a key form one group of equals at the end.

// The value of "price" as a number (12.5 stays 12.5; see JsonValue::numberValue).
std::optional<double> priceKey(const platform::JsonValue& item);
// The number "distance" starts with (see distanceNumber). NaN counts as no distance, since
// it compares neither less nor greater than anything; infinities are ordinary keys.
std::optional<double> distanceKey(const platform::JsonValue& item);

// True when a goes before b.
bool priceLowToHigh(const platform::JsonValue& a, const platform::JsonValue& b);
bool priceHighToLow(const platform::JsonValue& a, const platform::JsonValue& b);
bool distanceLowToHigh(const platform::JsonValue& a, const platform::JsonValue& b);

}  // namespace browse
