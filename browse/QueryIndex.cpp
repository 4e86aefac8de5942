#include "browse/QueryIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

#include "browse/BrowseState.h"

namespace browse {

bool isSortOrder(int order) {
    return order == kPriceLowToHigh || order == kPriceHighToLow || order == kDistanceLowToHigh;
}

namespace {

// An unsigned image of a double that orders as the double does: a < b exactly when
// image(a) < image(b), and 0 and -0 (equal as numbers) share one image. Not for NaN, which
// no key holds.
std::uint64_t orderedImage(double key) {
    if (key == 0) key = 0;
    const auto bits = std::bit_cast<std::uint64_t>(key);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The items with a key, ascending by key, equal keys in document order; then the items
// without one, in document order. A stable radix sort, a byte at a time from the lowest:
// linear in the item count, and a byte that every key shares costs no pass (prices that are
// whole numbers differ only in their top bytes).
struct RadixEntry {
    std::uint64_t image;
    std::uint32_t item;
};

// The sort's two working lists, kept for the next sort and the next catalogue: fresh memory
// costs a page fault for every 4 KiB, more than the sort itself. One pair per thread: a
// catalogue prepared ahead is sorted on a worker (CatalogueAhead.h).
std::vector<RadixEntry>& radixList(int which) {
    thread_local std::array<std::vector<RadixEntry>, 2> lists;
    return lists[static_cast<std::size_t>(which)];
}

template <typename HasKey>
std::vector<std::uint32_t> ascendingByKey(const std::vector<double>& keys, HasKey hasKey) {
    using Entry = RadixEntry;
    std::vector<Entry>& entries = radixList(0);
    std::vector<Entry>& sorted = radixList(1);
    std::vector<std::uint32_t> keyless;
    entries.clear();
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (hasKey(i)) {
            entries.push_back({orderedImage(keys[i]), static_cast<std::uint32_t>(i)});
        } else {
            keyless.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const Entry& entry : entries) {
        for (std::size_t b = 0; b < 8; ++b) ++counts[b][(entry.image >> (8 * b)) & 0xff];
    }
    sorted.resize(entries.size());
    for (std::size_t b = 0; b < 8; ++b) {
        const std::uint64_t shared = (entries.empty() ? 0 : entries.front().image >> (8 * b)) & 0xff;
        if (counts[b][shared] == entries.size()) continue;
        std::array<std::size_t, 256> next{};
        for (std::size_t digit = 1; digit < 256; ++digit) next[digit] = next[digit - 1] + counts[b][digit - 1];
        for (const Entry& entry : entries) sorted[next[(entry.image >> (8 * b)) & 0xff]++] = entry;
        entries.swap(sorted);
    }
    std::vector<std::uint32_t> order;
    order.reserve(keys.size());
    for (const Entry& entry : entries) order.push_back(entry.item);
    order.insert(order.end(), keyless.begin(), keyless.end());
    return order;
}

// The descending order from the ascending one: the runs of equal keys in reverse, each run
// still in document order, then the same items without a key.
template <typename HasKey>
std::vector<std::uint32_t> descendingFrom(const std::vector<std::uint32_t>& ascending,
                                          const std::vector<double>& keys, HasKey hasKey) {
    std::size_t keyed = 0;
    while (keyed < ascending.size() && hasKey(ascending[keyed])) ++keyed;
    std::vector<std::uint32_t> order;
    order.reserve(ascending.size());
    for (std::size_t end = keyed; end > 0;) {
        std::size_t start = end - 1;
        while (start > 0 && keys[ascending[start - 1]] == keys[ascending[end - 1]]) --start;
        order.insert(order.end(), ascending.begin() + static_cast<std::ptrdiff_t>(start),
                     ascending.begin() + static_cast<std::ptrdiff_t>(end));
        end = start;
    }
    order.insert(order.end(), ascending.begin() + static_cast<std::ptrdiff_t>(keyed), ascending.end());
    return order;
}

void buildOrder(const PreparedCatalogue& prepared, int order) {
    const auto slot = static_cast<std::size_t>(order);
    auto hasPrice = [&](std::size_t i) { return prepared.hasPrice[i] != 0; };
    switch (order) {
        case kPriceLowToHigh:
            prepared.itemsBySortOrder[slot] = ascendingByKey(prepared.price, hasPrice);
            break;
        case kPriceHighToLow:
            prepared.itemsBySortOrder[slot] =
                descendingFrom(itemsInOrder(prepared, kPriceLowToHigh), prepared.price, hasPrice);
            break;
        default:
            // NaN marks an item without a distance.
            prepared.itemsBySortOrder[slot] =
                ascendingByKey(prepared.distance, [&](std::size_t i) { return !std::isnan(prepared.distance[i]); });
    }
    prepared.sortOrderReady[slot] = true;
}

void buildWordItems(const PreparedCatalogue& prepared) {
    // Word numbers run from 1 to words.size(); a count per number, then the items dealt out.
    const std::size_t numbers = prepared.words.size() + 1;
    constexpr std::uint32_t kNoItem = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> lastItem(numbers, kNoItem);  // a name may repeat a word
    std::vector<std::uint32_t> start(numbers + 1, 0);
    const std::size_t items = prepared.items.size();
    for (std::uint32_t i = 0; i < items; ++i) {
        for (std::uint32_t w = prepared.nameWordStart[i]; w < prepared.nameWordStart[i + 1]; ++w) {
            const std::uint32_t word = prepared.nameWords[w];
            if (lastItem[word] == i) continue;
            lastItem[word] = i;
            ++start[word + 1];
        }
    }
    for (std::size_t word = 1; word <= numbers; ++word) start[word] += start[word - 1];
    std::vector<std::uint32_t> itemsByWord(start[numbers]);
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    lastItem.assign(numbers, kNoItem);
    for (std::uint32_t i = 0; i < items; ++i) {
        for (std::uint32_t w = prepared.nameWordStart[i]; w < prepared.nameWordStart[i + 1]; ++w) {
            const std::uint32_t word = prepared.nameWords[w];
            if (lastItem[word] == i) continue;
            lastItem[word] = i;
            itemsByWord[next[word]++] = i;
        }
    }
    prepared.itemsByWord = std::move(itemsByWord);
    prepared.itemsByWordStart = std::move(start);
}

}  // namespace

const std::vector<std::uint32_t>& itemsInOrder(const PreparedCatalogue& prepared, int order) {
    const auto slot = static_cast<std::size_t>(order);
    if (!prepared.sortOrderReady[slot]) buildOrder(prepared, order);
    return prepared.itemsBySortOrder[slot];
}

void sortFewItems(const PreparedCatalogue& prepared, std::vector<std::uint32_t>& items, int order) {
    // Keyed items first, by key; stable, so equal keys and the keyless keep document order.
    auto sortBy = [&](const std::vector<double>& keys, auto hasKey, auto before) {
        std::stable_sort(items.begin(), items.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (hasKey(a) && hasKey(b)) return before(keys[a], keys[b]);
            return hasKey(a) && !hasKey(b);
        });
    };
    auto hasPrice = [&](std::uint32_t i) { return prepared.hasPrice[i] != 0; };
    switch (order) {
        case kPriceLowToHigh: sortBy(prepared.price, hasPrice, std::less<double>()); break;
        case kPriceHighToLow: sortBy(prepared.price, hasPrice, std::greater<double>()); break;
        default:
            sortBy(prepared.distance, [&](std::uint32_t i) { return !std::isnan(prepared.distance[i]); },
                   std::less<double>());
    }
}

std::span<const std::uint32_t> itemsWithWord(const PreparedCatalogue& prepared, std::uint32_t word) {
    // Built for another set of words (the items were changed in place): built again.
    if (prepared.itemsByWordStart.size() != prepared.words.size() + 2) buildWordItems(prepared);
    if (word == 0 || word + 1 >= prepared.itemsByWordStart.size()) return {};
    const std::uint32_t* first = prepared.itemsByWord.data();
    return {first + prepared.itemsByWordStart[word], first + prepared.itemsByWordStart[word + 1]};
}

std::span<const std::uint32_t> itemsUpTo(const PreparedCatalogue& prepared, int order, double ceiling) {
    const std::vector<std::uint32_t>& ordered = itemsInOrder(prepared, order);
    const bool byPrice = order != kDistanceLowToHigh;
    // Items with the key come first, ascending, so "has a key at most the ceiling" holds for a
    // prefix and the search can halve.
    auto within = [&](std::uint32_t i) {
        if (byPrice) return prepared.hasPrice[i] != 0 && prepared.price[i] <= ceiling;
        return !std::isnan(prepared.distance[i]) && prepared.distance[i] <= ceiling;
    };
    const auto end = std::partition_point(ordered.begin(), ordered.end(), within);
    return {ordered.data(), static_cast<std::size_t>(end - ordered.begin())};
}

void appendItemsWithIDs(const PreparedCatalogue& prepared, const std::vector<std::int64_t>& ids,
                        std::vector<std::uint32_t>& out) {
    if (!prepared.itemsByIDReady) {
        std::vector<std::uint32_t> byID;
        for (std::uint32_t i = 0; i < prepared.items.size(); ++i) {
            if (prepared.hasItemID[i]) byID.push_back(i);
        }
        std::stable_sort(byID.begin(), byID.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return prepared.itemID[a] < prepared.itemID[b]; });
        prepared.itemsByID = std::move(byID);
        prepared.itemsByIDReady = true;
    }
    const std::size_t first = out.size();
    for (std::int64_t id : ids) {
        auto [from, to] = std::equal_range(prepared.itemsByID.begin(), prepared.itemsByID.end(), id,
                                           [&](auto a, auto b) {
                                               if constexpr (std::is_same_v<decltype(a), std::int64_t>) {
                                                   return a < prepared.itemID[b];
                                               } else {
                                                   return prepared.itemID[a] < b;
                                               }
                                           });
        out.insert(out.end(), from, to);
    }
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

void forgetQueryIndex(const PreparedCatalogue& prepared) {
    for (std::vector<std::uint32_t>& order : prepared.itemsBySortOrder) order = {};
    prepared.sortOrderReady = {};
    prepared.itemsByWordStart = {};
    prepared.itemsByWord = {};
    prepared.itemsByID = {};
    prepared.itemsByIDReady = false;
}

void buildQueryIndex(const PreparedCatalogue& prepared) {
    for (int order : {kPriceLowToHigh, kPriceHighToLow, kDistanceLowToHigh}) itemsInOrder(prepared, order);
    itemsWithWord(prepared, 0);
}

}  // namespace browse
