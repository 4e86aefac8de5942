#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "browse/PreparedCatalogue.h"

namespace browse {

// Lookups over a prepared catalogue, each built once per catalogue on first use, so that a
// query visits the items it lists rather than sorting or searching the whole catalogue.

bool isSortOrder(int order);

// Every item in the order `order` (a SortOrder) names: by key, items with equal keys in
// document order, then the items without a key, in document order. The order of the
// comparators of SortOrders.h, made total by the document position.
const std::vector<std::uint32_t>& itemsInOrder(const PreparedCatalogue& prepared, int order);

// Sorts `items`, given in document order, into the order `order` names, as itemsInOrder has
// it: for a few items, cheaper than a walk over the whole order.
void sortFewItems(const PreparedCatalogue& prepared, std::vector<std::uint32_t>& items, int order);

// The items whose "name" has the word numbered `word` in prepared.words, in document order,
// each once. Empty for 0 (a word no name has).
std::span<const std::uint32_t> itemsWithWord(const PreparedCatalogue& prepared, std::uint32_t word);

// The items whose key in the order `order` (kPriceLowToHigh or kDistanceLowToHigh) is at most
// `ceiling`, ascending by key as itemsInOrder has them: a prefix of that order. Items without
// the key are never among them.
std::span<const std::uint32_t> itemsUpTo(const PreparedCatalogue& prepared, int order, double ceiling);

// Appends the items whose "item_id" is one of `ids` to `out`, in document order, each once.
void appendItemsWithIDs(const PreparedCatalogue& prepared, const std::vector<std::int64_t>& ids,
                        std::vector<std::uint32_t>& out);

// Drops every lookup above, and the values kept for the shown list: whoever changes the items
// of a prepared catalogue in place calls it, and the lookups are built again on next use.
void forgetQueryIndex(const PreparedCatalogue& prepared);

// Builds every lookup above now: called after a load, so that the first query after it costs
// no more than any other.
void buildQueryIndex(const PreparedCatalogue& prepared);

}  // namespace browse
