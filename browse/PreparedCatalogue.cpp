#include "browse/PreparedCatalogue.h"

#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "browse/SortOrders.h"
#include "browse/TextMatching.h"

namespace browse {

std::uint32_t TextNumbers::add(std::string_view text) {
    auto found = numbers_.find(text);
    if (found != numbers_.end()) return found->second;
    auto number = static_cast<std::uint32_t>(numbers_.size() + 1);
    numbers_.emplace(std::string(text), number);
    return number;
}

std::uint32_t TextNumbers::find(std::string_view text) const {
    auto found = numbers_.find(text);
    return found == numbers_.end() ? 0 : found->second;
}

namespace {

std::uint32_t canonicalNumber(TextNumbers& numbers, const platform::JsonValue& member) {
    std::optional<std::string_view> text = member.textValue();
    if (!text) return 0;
    return numbers.add(canonicalForm(*text));
}

void addItem(PreparedCatalogue& prepared, const platform::JsonValue& item, std::uint32_t user) {
    prepared.items.push_back(item);
    prepared.itemUser.push_back(user);

    std::optional<double> price = priceKey(item);
    prepared.price.push_back(price.value_or(0));
    prepared.hasPrice.push_back(price.has_value());
    prepared.distance.push_back(
        distanceKey(item).value_or(std::numeric_limits<double>::quiet_NaN()));

    prepared.category.push_back(canonicalNumber(prepared.categories, item["category"]));
    prepared.size.push_back(canonicalNumber(prepared.sizes, item["size"]));
    prepared.itemIdHash.push_back(item["item_id"].hash());

    if (std::optional<std::string_view> name = item["name"].textValue()) {
        std::string words = canonicalForm(lowerCased(*name));
        for (std::string_view word : wordsAtSpaces(words)) {
            prepared.nameWords.push_back(prepared.words.add(word));
        }
    }
    prepared.nameWordStart.push_back(static_cast<std::uint32_t>(prepared.nameWords.size()));
}

}  // namespace

PreparedCatalogue prepareCatalogue(const platform::JsonValue& tree) {
    PreparedCatalogue prepared;
    prepared.tree = tree;
    prepared.nameWordStart.push_back(0);
    for (const platform::JsonValue& user : tree.members()) {
        auto userIndex = static_cast<std::uint32_t>(prepared.users.size());
        std::optional<std::int64_t> id = user["user_ID"].integerValue();
        prepared.users.push_back(user);
        prepared.userID.push_back(id.value_or(0));
        prepared.userHasID.push_back(id.has_value());
        for (const platform::JsonValue& item : user["closet"].members()) {
            addItem(prepared, item, userIndex);
        }
    }
    return prepared;
}

std::vector<std::uint8_t> borrowedMask(const PreparedCatalogue& prepared,
                                       const platform::JsonValue& userEntry,
                                       std::size_t* comparisons) {
    // The entries by their whole-value hash, each distinct value once: equal values hash
    // alike, so an item is compared only with entries of its own hash, and a list that repeats
    // one entry thousands of times costs one comparison per item, not thousands.
    std::unordered_map<std::uint64_t, std::vector<platform::JsonValue>> entries;
    // The "item_id" hashes of the entries: a cheap first test that spares most items the
    // whole-value hash. Equal items have equal "item_id" members, so it never drops a match.
    std::unordered_set<std::uint64_t> entryIdHashes;
    std::size_t compared = 0;
    for (const platform::JsonValue& entry : userEntry["borrowed"].members()) {
        std::vector<platform::JsonValue>& bucket = entries[entry.hash()];
        bool seen = false;
        for (const platform::JsonValue& kept : bucket) {
            ++compared;
            if (kept == entry) {
                seen = true;
                break;
            }
        }
        if (!seen) bucket.push_back(entry);
        entryIdHashes.insert(entry["item_id"].hash());
    }
    std::vector<std::uint8_t> hidden;
    if (!entries.empty()) {
        hidden.assign(prepared.items.size(), 0);
        for (std::size_t i = 0; i < prepared.items.size(); ++i) {
            if (!entryIdHashes.contains(prepared.itemIdHash[i])) continue;
            auto bucket = entries.find(prepared.items[i].hash());
            if (bucket == entries.end()) continue;
            for (const platform::JsonValue& entry : bucket->second) {
                ++compared;
                if (entry == prepared.items[i]) {
                    hidden[i] = 1;
                    break;
                }
            }
        }
    }
    if (comparisons) *comparisons = compared;
    return hidden;
}

namespace {

struct PreparedSlot {
    std::unique_ptr<PreparedCatalogue> catalogue;
    // The borrowed mask, and the tree and user entry it was made for.
    platform::JsonValue maskTree;
    platform::JsonValue maskEntry;
    std::vector<std::uint8_t> mask;
    bool maskValid = false;
};

PreparedSlot& preparedSlot() {
    static PreparedSlot slot;
    return slot;
}

}  // namespace

const PreparedCatalogue& preparedCatalogueFor(const platform::JsonValue& tree) {
    PreparedSlot& slot = preparedSlot();
    if (!slot.catalogue || !slot.catalogue->tree.sharesNodeWith(tree)) {
        // Drop the old one first: both at once could double the memory of a large catalogue.
        forgetPreparedCatalogue();
        slot.catalogue = std::make_unique<PreparedCatalogue>(prepareCatalogue(tree));
    }
    return *slot.catalogue;
}

const std::vector<std::uint8_t>& borrowedMaskFor(const PreparedCatalogue& prepared,
                                                 const platform::JsonValue& userEntry) {
    PreparedSlot& slot = preparedSlot();
    if (!slot.maskValid || !slot.maskTree.sharesNodeWith(prepared.tree) ||
        !slot.maskEntry.sharesNodeWith(userEntry)) {
        slot.mask = borrowedMask(prepared, userEntry);
        slot.maskTree = prepared.tree;
        slot.maskEntry = userEntry;
        slot.maskValid = true;
    }
    return slot.mask;
}

void forgetPreparedCatalogue() { preparedSlot() = PreparedSlot{}; }

}  // namespace browse
