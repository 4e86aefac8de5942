/*
 * Reads the price and distance keys from item objects and compares two items by them. The three
 * comparisons share keyedFirst, which settles missing keys, and differ in the key they read and
 * the direction of the number test.
 */
#include "browse/SortOrders.h"

#include <cmath>

#include "browse/DistanceNumber.h"

namespace browse {
namespace {

// a before b: both keyed and `keyedBefore` says so, or only a keyed.
template <typename Key, typename KeyedBefore>
bool keyedFirst(const std::optional<Key>& a, const std::optional<Key>& b, KeyedBefore keyedBefore) {
    if (a && b) return keyedBefore(*a, *b);
    // Two items without a key give false both ways, so they count as equal.
    return a.has_value() && !b.has_value();
}

}  // namespace

std::optional<double> priceKey(const platform::JsonValue& item) {
    return item["price"].numberValue();
}

std::optional<double> distanceKey(const platform::JsonValue& item) {
    std::optional<std::string_view> text = item["distance"].textValue();
    if (!text) return std::nullopt;
    std::optional<double> number = distanceNumber(*text);
    if (!number || std::isnan(*number)) return std::nullopt;
    return number;
}

bool priceLowToHigh(const platform::JsonValue& a, const platform::JsonValue& b) {
    return keyedFirst(priceKey(a), priceKey(b), [](double x, double y) { return x < y; });
}

bool priceHighToLow(const platform::JsonValue& a, const platform::JsonValue& b) {
    // Swapping the operands, not negating x < y, keeps equal prices false both ways, as a strict
    // ordering needs.
    return keyedFirst(priceKey(a), priceKey(b), [](double x, double y) { return y < x; });
}

bool distanceLowToHigh(const platform::JsonValue& a, const platform::JsonValue& b) {
    return keyedFirst(distanceKey(a), distanceKey(b), [](double x, double y) { return x < y; });
}

}  // namespace browse
