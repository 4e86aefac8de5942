#include "browse/PreparedCatalogue.h"

#include <cmath>
#include <limits>
#include <memory>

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
                                       const platform::JsonValue& userEntry) {
    // Entries by the hash of their "item_id" member: equal items have equal members, hence
    // equal hashes, so only the entries in an item's bucket need the full comparison.
    std::unordered_multimap<std::uint64_t, platform::JsonValue> entries;
    for (const platform::JsonValue& entry : userEntry["borrowed"].members()) {
        entries.emplace(entry["item_id"].hash(), entry);
    }
    std::vector<std::uint8_t> hidden;
    if (entries.empty()) return hidden;
    hidden.assign(prepared.items.size(), 0);
    for (std::size_t i = 0; i < prepared.items.size(); ++i) {
        auto [first, last] = entries.equal_range(prepared.itemIdHash[i]);
        for (auto entry = first; entry != last; ++entry) {
            if (entry->second == prepared.items[i]) {
                hidden[i] = 1;
                break;
            }
        }
    }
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
