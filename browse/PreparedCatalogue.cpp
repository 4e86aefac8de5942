#include "browse/PreparedCatalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

#include "browse/QueryIndex.h"
#include "browse/SortOrders.h"
#include "browse/TextMatching.h"
#include "platform/system/InParts.h"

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

std::vector<std::string_view> TextNumbers::inOrder() const {
    std::vector<std::string_view> texts(numbers_.size());
    for (const auto& [text, number] : numbers_) texts[number - 1] = text;
    return texts;
}

namespace {

std::uint32_t canonicalNumber(TextNumbers& numbers, const platform::JsonValue& member) {
    std::optional<std::string_view> text = member.textValue();
    if (!text) return 0;
    return numbers.add(canonicalForm(*text));
}

// Appends the numbers of the words of the item's "name" (none without a name text).
void addNameWords(TextNumbers& words, const platform::JsonValue& item, std::vector<std::uint32_t>& out) {
    if (std::optional<std::string_view> name = item["name"].textValue()) {
        std::string canonical = canonicalForm(lowerCased(*name));
        for (std::string_view word : wordsAtSpaces(canonical)) out.push_back(words.add(word));
    }
}

// Item `item` of user `user`, kept in the catalogue as `held` (itself, or its place in the file).
void addItem(PreparedCatalogue& prepared, const platform::JsonValue& item, std::uint32_t user,
             SharedValues::Entry held) {
    prepared.items.push_back(std::move(held));
    prepared.itemUser.push_back(user);

    std::optional<double> price = priceKey(item);
    prepared.price.push_back(price.value_or(0));
    prepared.hasPrice.push_back(price.has_value());
    prepared.distance.push_back(
        distanceKey(item).value_or(std::numeric_limits<double>::quiet_NaN()));

    prepared.category.push_back(canonicalNumber(prepared.categories, item["category"]));
    prepared.size.push_back(canonicalNumber(prepared.sizes, item["size"]));
    prepared.color.push_back(canonicalNumber(prepared.colors, item["color"]));
    prepared.itemIdHash.push_back(item["item_id"].hash());
    const std::optional<std::int64_t> id = item["item_id"].integerValue();
    prepared.itemID.push_back(id.value_or(0));
    prepared.hasItemID.push_back(id.has_value());

    addNameWords(prepared.words, item, prepared.nameWords);
    prepared.nameWordStart.push_back(static_cast<std::uint32_t>(prepared.nameWords.size()));
}

void setUser(PreparedCatalogue& prepared, std::size_t index, const platform::JsonValue& user) {
    std::optional<std::int64_t> id = user["user_ID"].integerValue();
    prepared.users.set(index, user);
    prepared.userID[index] = id.value_or(0);
    prepared.userHasID[index] = id.has_value();
}

// The items [first, last) of the user at `user`: itemUser is in user order.
std::pair<std::size_t, std::size_t> itemRangeOf(const PreparedCatalogue& prepared, std::size_t user) {
    auto first = std::lower_bound(prepared.itemUser.begin(), prepared.itemUser.end(), user);
    auto last = std::upper_bound(first, prepared.itemUser.end(), user);
    return {static_cast<std::size_t>(first - prepared.itemUser.begin()),
            static_cast<std::size_t>(last - prepared.itemUser.begin())};
}

bool sameKey(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Item i described afresh in place. False when its name has a different number of words
// than before (the word lists would have to move): nothing is changed then.
bool replaceItemInPlace(PreparedCatalogue& prepared, std::size_t i, const platform::JsonValue& item,
                        std::vector<std::uint32_t>& words, bool& keysChanged) {
    words.clear();
    addNameWords(prepared.words, item, words);
    const std::uint32_t first = prepared.nameWordStart[i];
    if (words.size() != prepared.nameWordStart[i + 1] - first) return false;
    // A name with other words of the same count keeps the arrays' shape, but the items listed
    // by word no longer hold: it counts as a changed key.
    keysChanged = keysChanged || !std::equal(words.begin(), words.end(), prepared.nameWords.begin() + first);
    std::copy(words.begin(), words.end(), prepared.nameWords.begin() + first);

    prepared.items.set(i, item);
    std::optional<double> price = priceKey(item);
    const double distance = distanceKey(item).value_or(std::numeric_limits<double>::quiet_NaN());
    keysChanged = keysChanged || prepared.hasPrice[i] != price.has_value() ||
                  (price && !sameKey(prepared.price[i], *price)) || !sameKey(prepared.distance[i], distance);
    prepared.price[i] = price.value_or(0);
    prepared.hasPrice[i] = price.has_value();
    prepared.distance[i] = distance;
    prepared.category[i] = canonicalNumber(prepared.categories, item["category"]);
    prepared.size[i] = canonicalNumber(prepared.sizes, item["size"]);
    prepared.color[i] = canonicalNumber(prepared.colors, item["color"]);
    prepared.itemIdHash[i] = item["item_id"].hash();
    const std::optional<std::int64_t> id = item["item_id"].integerValue();
    // The items by id no longer hold either.
    keysChanged = keysChanged || prepared.hasItemID[i] != id.has_value() || prepared.itemID[i] != id.value_or(0);
    prepared.itemID[i] = id.value_or(0);
    prepared.hasItemID[i] = id.has_value();
    return true;
}

// The replaced users' closets hold as many items, with as many name words, as before: every
// array keeps its shape. False when a shape differs (what was changed is then described
// again by the caller's full pass, so a partial change does no harm).
bool replaceInPlace(PreparedCatalogue& prepared, const std::vector<ReplacedUser>& replaced, bool& keysChanged) {
    std::vector<std::uint32_t> words;
    for (const ReplacedUser& change : replaced) {
        const auto [first, last] = itemRangeOf(prepared, change.index);
        std::size_t i = first;
        for (const platform::JsonValue& item : change.user["closet"].members()) {
            if (i == last) return false;
            if (!replaceItemInPlace(prepared, i, item, words, keysChanged)) return false;
            ++i;
        }
        if (i != last) return false;
    }
    return true;
}

// Every item array built again in user order, the replaced users' items described afresh and
// the others' copied: no text of an unchanged item goes through the text rules again.
void rebuildItems(PreparedCatalogue& prepared, const std::vector<ReplacedUser>& replaced) {
    PreparedCatalogue next;
    next.nameWordStart.push_back(0);
    next.words = std::move(prepared.words);
    next.categories = std::move(prepared.categories);
    next.sizes = std::move(prepared.sizes);
    next.colors = std::move(prepared.colors);
    std::size_t change = 0;
    std::size_t i = 0;  // the next item of `prepared`
    for (std::size_t u = 0; u < prepared.users.size(); ++u) {
        const auto user = static_cast<std::uint32_t>(u);
        const bool isReplaced = change < replaced.size() && replaced[change].index == u;
        if (isReplaced) {
            for (const platform::JsonValue& item : replaced[change].user["closet"].members()) {
                addItem(next, item, user, item);
            }
            ++change;
        }
        for (; i < prepared.itemUser.size() && prepared.itemUser[i] == u; ++i) {
            if (isReplaced) continue;
            next.items.push_back(prepared.items.entry(i));
            next.itemUser.push_back(user);
            next.price.push_back(prepared.price[i]);
            next.hasPrice.push_back(prepared.hasPrice[i]);
            next.distance.push_back(prepared.distance[i]);
            next.category.push_back(prepared.category[i]);
            next.size.push_back(prepared.size[i]);
            next.color.push_back(prepared.color[i]);
            next.itemIdHash.push_back(prepared.itemIdHash[i]);
            next.itemID.push_back(prepared.itemID[i]);
            next.hasItemID.push_back(prepared.hasItemID[i]);
            next.nameWords.insert(next.nameWords.end(), prepared.nameWords.begin() + prepared.nameWordStart[i],
                                  prepared.nameWords.begin() + prepared.nameWordStart[i + 1]);
            next.nameWordStart.push_back(static_cast<std::uint32_t>(next.nameWords.size()));
        }
    }
    // The users stay; the lookups built on the old item arrays go (the caller forgets them).
    next.items.setFile(prepared.items.file());
    next.tree = std::move(prepared.tree);
    next.users = std::move(prepared.users);
    next.userID = std::move(prepared.userID);
    next.userHasID = std::move(prepared.userHasID);
    prepared = std::move(next);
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
            addItem(prepared, item, userIndex, item);
        }
    }
    return prepared;
}

namespace {

// Where the elements of the first "closet" member of the object `user` lie in its bytes, found
// from `structure`, where the reader found each of its structural characters (a key or a value
// starts at one; a list or object ends at its closing one). None when that member is not a list
// or there is none. Nothing when a key holds an escape (it might spell "closet" otherwise) or
// the structure is not as expected: the caller keeps the parsed values then.
class ClosetPlaces {
public:
    ClosetPlaces(std::string_view user, const std::vector<std::uint32_t>& structure)
        : user_(user), structure_(structure) {}

    std::optional<std::vector<FilePlace>> find() {
        std::vector<FilePlace> places;
        if (structure_.empty() || at(0) != '{') return std::nullopt;
        std::size_t i = 1;
        if (at(i) == '}') return places;
        while (i + 2 < structure_.size() && at(i) == '"' && at(i + 1) == ':') {
            const std::optional<std::string_view> key = keyAt(i);
            if (!key) return std::nullopt;
            const std::size_t value = i + 2;
            if (*key == "closet") {
                if (at(value) != '[') return places;
                return elementsOf(value, places) ? std::optional(std::move(places)) : std::nullopt;
            }
            i = afterValue(value);
            if (i >= structure_.size()) return std::nullopt;
            if (at(i) == '}') return places;
            if (at(i) != ',') return std::nullopt;
            ++i;
        }
        return std::nullopt;
    }

private:
    char at(std::size_t i) const { return i < structure_.size() ? user_[structure_[i]] : '\0'; }

    // The key whose text starts at structural i and whose ':' is at i + 1.
    std::optional<std::string_view> keyAt(std::size_t i) const {
        std::size_t close = structure_[i + 1];
        while (close > structure_[i] && user_[close] != '"') --close;
        const std::string_view key = user_.substr(structure_[i] + 1, close - structure_[i] - 1);
        if (close == structure_[i] || key.find('\\') != std::string_view::npos) return std::nullopt;
        return key;
    }

    // The structural just after the value that starts at structural i.
    std::size_t afterValue(std::size_t i) const {
        if (at(i) != '{' && at(i) != '[') return i + 1;
        std::size_t depth = 0;
        for (; i < structure_.size(); ++i) {
            const char c = at(i);
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        return structure_.size();
    }

    // The end of the value at structural i: past its closing character, or (a text, number or
    // literal) before the white space ahead of the next structural character.
    std::size_t valueEnd(std::size_t i, std::size_t next) const {
        if (at(i) == '{' || at(i) == '[') return structure_[next - 1] + 1;
        std::size_t end = structure_[next];
        while (end > structure_[i] && (user_[end - 1] == ' ' || user_[end - 1] == '\n' ||
                                       user_[end - 1] == '\r' || user_[end - 1] == '\t')) {
            --end;
        }
        return end;
    }

    bool elementsOf(std::size_t list, std::vector<FilePlace>& places) const {
        std::size_t i = list + 1;
        if (at(i) == ']') return true;
        while (i < structure_.size()) {
            const std::size_t next = afterValue(i);
            if (next >= structure_.size()) return false;
            places.push_back({structure_[i], valueEnd(i, next) - structure_[i]});
            if (at(next) == ']') return true;
            if (at(next) != ',') return false;
            i = next + 1;
        }
        return false;
    }

    std::string_view user_;
    const std::vector<std::uint32_t>& structure_;
};

}  // namespace

namespace {

// Users [from, to) of the text, prepared into `part` as prepareCatalogueFromText would prepare
// them, numbering their texts afresh. False when a user cannot be parsed.
bool prepareUsersFromText(std::string_view text, const std::vector<std::size_t>& userStart,
                          const std::vector<std::size_t>& userEnd, std::size_t from, std::size_t to,
                          PreparedCatalogue& part) {
    part.nameWordStart.push_back(0);
    std::vector<std::uint32_t> structure;
    for (std::size_t u = from; u < to; ++u) {
        if (userStart[u] > userEnd[u] || userEnd[u] > text.size()) return false;
        const std::string_view bytes = text.substr(userStart[u], userEnd[u] - userStart[u]);
        // Read straight, the reader says where each value lies; a user that needs the careful
        // reading keeps its parsed values.
        structure.clear();
        std::optional<platform::JsonValue> parsed = platform::JsonValue::parsePaddedStraight(bytes, &structure);
        if (!parsed) {
            platform::JsonParseResult careful = platform::JsonValue::parsePadded(bytes);
            if (!careful.value) return false;
            parsed = std::move(careful.value);
        }
        const platform::JsonValue& user = *parsed;
        const auto userIndex = static_cast<std::uint32_t>(u);
        std::optional<std::int64_t> id = user["user_ID"].integerValue();
        part.users.push_back(FilePlace{userStart[u], bytes.size()});
        part.userID.push_back(id.value_or(0));
        part.userHasID.push_back(id.has_value());

        const platform::JsonValue::Members closet = user["closet"].members();
        const std::optional<std::vector<FilePlace>> places = ClosetPlaces(bytes, structure).find();
        const bool placed =
            places && static_cast<std::size_t>(std::distance(closet.begin(), closet.end())) == places->size();
        std::size_t k = 0;
        for (const platform::JsonValue& item : closet) {
            if (placed) {
                const FilePlace& place = (*places)[k++];
                addItem(part, item, userIndex, FilePlace{userStart[u] + place.offset, place.length});
            } else {
                addItem(part, item, userIndex, item);  // keeps this user's parse, as a tree would
            }
        }
    }
    return true;
}

// The number in `whole` of each of `part`'s numbers (indexed by it; 0 stays 0). The texts `whole`
// has not seen get new numbers in `part`'s order: the numbers `whole` would have given them had
// it met them itself, after its own.
std::vector<std::uint32_t> renumbering(TextNumbers& whole, const TextNumbers& part) {
    std::vector<std::uint32_t> to{0};
    for (std::string_view text : part.inOrder()) to.push_back(whole.add(text));
    return to;
}

template <typename T>
void append(std::vector<T>& whole, const std::vector<T>& part) {
    whole.insert(whole.end(), part.begin(), part.end());
}

// Appends `part`, the users after `whole`'s, to `whole`.
void appendPart(PreparedCatalogue& whole, const PreparedCatalogue& part) {
    for (std::size_t u = 0; u < part.users.size(); ++u) whole.users.push_back(part.users.entry(u));
    append(whole.userID, part.userID);
    append(whole.userHasID, part.userHasID);
    for (std::size_t i = 0; i < part.items.size(); ++i) whole.items.push_back(part.items.entry(i));
    append(whole.itemUser, part.itemUser);
    append(whole.price, part.price);
    append(whole.hasPrice, part.hasPrice);
    append(whole.distance, part.distance);
    append(whole.itemIdHash, part.itemIdHash);
    append(whole.itemID, part.itemID);
    append(whole.hasItemID, part.hasItemID);
    const std::vector<std::uint32_t> category = renumbering(whole.categories, part.categories);
    for (std::uint32_t number : part.category) whole.category.push_back(category[number]);
    const std::vector<std::uint32_t> size = renumbering(whole.sizes, part.sizes);
    for (std::uint32_t number : part.size) whole.size.push_back(size[number]);
    const std::vector<std::uint32_t> color = renumbering(whole.colors, part.colors);
    for (std::uint32_t number : part.color) whole.color.push_back(color[number]);
    const std::vector<std::uint32_t> word = renumbering(whole.words, part.words);
    const auto wordsBefore = static_cast<std::uint32_t>(whole.nameWords.size());
    for (std::uint32_t number : part.nameWords) whole.nameWords.push_back(word[number]);
    for (std::size_t i = 1; i < part.nameWordStart.size(); ++i) {
        whole.nameWordStart.push_back(wordsBefore + part.nameWordStart[i]);
    }
}

// Fewer users than this are prepared on the calling thread alone.
constexpr std::size_t kUsersWorthParts = 256;

}  // namespace

std::optional<PreparedCatalogue> prepareCatalogueFromText(std::string_view text,
                                                          const std::vector<std::size_t>& userStart,
                                                          const std::vector<std::size_t>& userEnd,
                                                          std::shared_ptr<const CatalogueFile> file) {
    if (userStart.size() != userEnd.size()) return std::nullopt;
    const std::vector<std::size_t> bounds = platform::partBounds(
        userStart.size(), userStart.size() >= kUsersWorthParts ? platform::partsForThisMachine() : 1,
        [&](std::size_t u) { return userEnd[u]; });
    std::vector<PreparedCatalogue> parts(bounds.size() - 1);
    std::vector<std::uint8_t> ok(parts.size(), 0);
    platform::runInParts(parts.size(), [&](std::size_t k) {
        ok[k] = prepareUsersFromText(text, userStart, userEnd, bounds[k], bounds[k + 1], parts[k]);
    });
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return std::nullopt;
    PreparedCatalogue prepared = std::move(parts[0]);
    for (std::size_t k = 1; k < parts.size(); ++k) {
        appendPart(prepared, parts[k]);
        parts[k] = PreparedCatalogue();
    }
    platform::JsonParseResult standIn = platform::JsonValue::parse("[]");
    prepared.tree = *standIn.value;
    prepared.users.setFile(file);
    prepared.items.setFile(std::move(file));
    return prepared;
}

namespace {

// A first test of a set of 64-bit hashes, one bit per slot of 2^16: an item whose "item_id"
// hash falls in a clear slot is in no entry, and is spared the set's lookup (a division and a
// pointer to follow, about 30 ns an item on these machines, 30 ms at a million items). Its 8 KiB
// stay in the nearest cache while the items' hashes stream past.
class HashSlots {
public:
    void add(std::uint64_t hash) { bits_[slot(hash) >> 6] |= std::uint64_t{1} << (slot(hash) & 63); }
    bool mayHave(std::uint64_t hash) const { return (bits_[slot(hash) >> 6] >> (slot(hash) & 63)) & 1; }

private:
    static constexpr int kSlotBits = 16;
    // Mixed, so that hashes alike in their low bits still spread over the slots.
    static std::uint64_t slot(std::uint64_t hash) { return (hash * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits); }
    std::array<std::uint64_t, (std::size_t{1} << kSlotBits) / 64> bits_{};
};

}  // namespace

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
    auto idSlots = std::make_unique<HashSlots>();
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
        const std::uint64_t idHash = entry["item_id"].hash();
        entryIdHashes.insert(idHash);
        idSlots->add(idHash);
    }
    std::vector<std::uint8_t> hidden;
    if (!entries.empty()) {
        hidden.assign(prepared.items.size(), 0);
        for (std::size_t i = 0; i < prepared.items.size(); ++i) {
            if (!idSlots->mayHave(prepared.itemIdHash[i]) || !entryIdHashes.contains(prepared.itemIdHash[i])) {
                continue;
            }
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

const PreparedCatalogue& adoptPreparedCatalogue(PreparedCatalogue prepared) {
    forgetPreparedCatalogue();
    preparedSlot().catalogue = std::make_unique<PreparedCatalogue>(std::move(prepared));
    return *preparedSlot().catalogue;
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

bool hasPreparedCatalogue(const platform::JsonValue& tree) {
    const PreparedSlot& slot = preparedSlot();
    return slot.catalogue && slot.catalogue->tree.sharesNodeWith(tree);
}

bool replacePreparedUsers(const platform::JsonValue& tree, const std::vector<ReplacedUser>& replaced) {
    PreparedSlot& slot = preparedSlot();
    if (!hasPreparedCatalogue(tree)) return false;
    PreparedCatalogue& prepared = *slot.catalogue;
    for (std::size_t k = 0; k < replaced.size(); ++k) {
        if (replaced[k].index >= prepared.users.size()) return false;
        if (k > 0 && replaced[k].index <= replaced[k - 1].index) return false;
    }
    bool keysChanged = false;
    if (!replaceInPlace(prepared, replaced, keysChanged)) {
        rebuildItems(prepared, replaced);
        keysChanged = true;
    }
    for (const ReplacedUser& change : replaced) setUser(prepared, change.index, change.user);
    if (keysChanged) forgetQueryIndex(prepared);
    // The mask was made from the items and the user entry before.
    slot.maskValid = false;
    slot.mask.clear();
    return true;
}

}  // namespace browse
