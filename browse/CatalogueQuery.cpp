#include "browse/CatalogueQuery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "browse/PreparedCatalogue.h"
#include "browse/TextMatching.h"
#include "model/AppState.h"
#include "model/DocumentCache.h"
#include "model/FileBytes.h"
#include "platform/Console.h"
#include "platform/NSBundle.h"

namespace browse {

void loadCatalogue() {
    std::optional<std::filesystem::path> document =
        platform::NSBundle::mainBundle().pathForResource("search", "json");
    if (!document) return;
    loadCatalogueFrom(*document);
}

namespace {

// Where the current catalogue tree came from, so that reading a file that still holds what
// was parsed is skipped.
struct CatalogueSource {
    std::string path;
    model::FileIdentity identity;
    bool settled = false;            // the identity alone proves the content unchanged
    std::uint64_t storeTextVersion = 0;  // parsed from the document store's own text
    platform::JsonValue tree;
};

std::optional<CatalogueSource>& catalogueSource() {
    static std::optional<CatalogueSource> source;
    return source;
}

// True when catalogueTree() is still what parsing `document` would give now.
bool catalogueIsCurrent(const std::filesystem::path& document) {
    const std::optional<CatalogueSource>& source = catalogueSource();
    if (!source || source->path != document.string() || !catalogueTree().sharesNodeWith(source->tree)) {
        return false;
    }
    if (source->storeTextVersion != 0) {
        // The store checks its own file (comparing the content while its time is recent).
        const model::KnownText known = model::knownTextOf(document);
        return known.text && known.version == source->storeTextVersion && known.identity == source->identity;
    }
    const std::optional<model::FileIdentity> now = model::identityOf(document);
    return source->settled && now && *now == source->identity;
}

// One buffer for every read of the document: a large one already in memory costs no page
// faults. Above this size it is let go after each read rather than kept for good.
constexpr std::size_t kKeepReadBufferUpTo = 64u << 20;

}  // namespace

void forgetCatalogueSource() { catalogueSource().reset(); }

CatalogueLoad loadCatalogueFrom(const std::filesystem::path& document) {
    if (catalogueIsCurrent(document)) return {true, {}};
    CatalogueSource source;
    source.path = document.string();
    platform::JsonParseResult parsed;
    // The file is the text the store wrote there and still holds: parse that, unread.
    if (model::KnownText known = model::knownTextOf(document); known.text) {
        parsed = platform::JsonValue::parsePadded(*known.text);
        source.identity = known.identity;
        source.storeTextVersion = known.version;
    } else {
        static model::FileBytes file;
        model::readWholeFile(document, model::kMaxDocumentBytes, file);
        if (!file.ok()) {
            platform::print("Error reading json file");
            std::string problem = std::move(file.error);
            file = model::FileBytes{};
            return {false, problem};
        }
        parsed = platform::JsonValue::parsePadded(file.bytes);
        source.identity = file.identity;
        source.settled = model::settled(file.identity);
        if (file.bytes.capacity() > kKeepReadBufferUpTo) file = model::FileBytes{};
    }
    if (!parsed.value) {
        platform::print("Error reading json file");
        return {false, "The file \"" + document.filename().string() + "\" is not valid JSON: " + parsed.error};
    }
    // A lone number, text, boolean or null is valid JSON but no document: it would leave an
    // empty catalogue in place of the last good one.
    platform::JsonValue::Kind top = parsed.value->kind();
    if (top != platform::JsonValue::Kind::List && top != platform::JsonValue::Kind::Object) {
        platform::print("Error reading json file");
        return {false, "The file \"" + document.filename().string() +
                           "\" is not a document: its top level is neither a list nor an object"};
    }
    catalogueTree() = std::move(*parsed.value);
    source.tree = catalogueTree();
    catalogueSource() = std::move(source);
    // Prepared here so the first rebuild after a load costs no more than any other.
    preparedCatalogueFor(catalogueTree());
    return {true, {}};
}

namespace {

// The query inputs, turned into numbers of the prepared catalogue.
struct Query {
    bool searching = false;
    std::vector<std::uint8_t> wantedWord;  // by word number
    bool filterCategory = false;
    std::uint32_t category = 0;  // 0: no item can match
    bool filterSize = false;
    std::uint32_t size = 0;
};

// The number of keys[index] in `numbers`, or 0 when the index names no key or no item has
// that text.
std::uint32_t keyNumber(const std::vector<std::string>& keys, int index, const TextNumbers& numbers) {
    if (index < 0 || static_cast<std::size_t>(index) >= keys.size()) return 0;
    return numbers.find(canonicalForm(keys[static_cast<std::size_t>(index)]));
}

Query makeQuery(const PreparedCatalogue& prepared) {
    Query query;
    const std::vector<std::string>& words = searchWords();
    query.searching = !words.empty() && !words.front().empty();
    if (query.searching) {
        query.wantedWord.assign(prepared.words.size() + 1, 0);
        for (const std::string& word : words) {
            query.wantedWord[prepared.words.find(canonicalForm(word))] = 1;
        }
        query.wantedWord[0] = 0;  // words no name has
    }
    query.filterCategory = categoryFilterOn();
    if (query.filterCategory) {
        query.category = keyNumber(categoryKeys(), categoryIndex(), prepared.categories);
    }
    query.filterSize = sizeIndex() != kAllSizesIndex;
    if (query.filterSize) query.size = keyNumber(sizeKeys(), sizeIndex(), prepared.sizes);
    return query;
}

bool nameMatches(const PreparedCatalogue& prepared, const Query& query, std::size_t item) {
    for (std::uint32_t w = prepared.nameWordStart[item]; w < prepared.nameWordStart[item + 1]; ++w) {
        if (query.wantedWord[prepared.nameWords[w]]) return true;
    }
    return false;
}

// Indexes of the items that pass every active test, in the order of `walk` (document order
// when there is none).
std::vector<std::uint32_t> passingItems(const PreparedCatalogue& prepared,
                                        const std::vector<std::uint8_t>& ownUser,
                                        const std::vector<std::uint8_t>& hidden,
                                        const Query& query, const std::vector<std::uint32_t>* walk) {
    std::vector<std::uint32_t> passing;
    const std::size_t count = prepared.items.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = walk ? (*walk)[k] : k;
        if (ownUser[prepared.itemUser[i]]) continue;
        if (!hidden.empty() && hidden[i]) continue;
        if (query.searching && !nameMatches(prepared, query, i)) continue;
        if (query.filterCategory && (query.category == 0 || prepared.category[i] != query.category)) {
            continue;
        }
        if (query.filterSize && (query.size == 0 || prepared.size[i] != query.size)) continue;
        passing.push_back(static_cast<std::uint32_t>(i));
    }
    return passing;
}

// Sorts by (key, document position): items with equal keys keep document order, and items
// without a key are moved to the end, in document order. The same order as the comparators
// of SortOrders.h, made total by the position.
template <typename Key, typename HasKey, typename KeyOf, typename Before>
void sortByKey(std::vector<std::uint32_t>& passing, HasKey hasKey, KeyOf keyOf, Before before) {
    std::vector<std::pair<Key, std::uint32_t>> keyed;
    std::vector<std::uint32_t> keyless;
    keyed.reserve(passing.size());
    for (std::uint32_t i : passing) {
        if (hasKey(i)) {
            keyed.emplace_back(keyOf(i), i);
        } else {
            keyless.push_back(i);
        }
    }
    std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (before(a.first, b.first)) return true;
        if (before(b.first, a.first)) return false;
        return a.second < b.second;
    });
    std::size_t at = 0;
    for (const auto& entry : keyed) passing[at++] = entry.second;
    for (std::uint32_t i : keyless) passing[at++] = i;
}

void sortPassing(const PreparedCatalogue& prepared, std::vector<std::uint32_t>& passing, int order) {
    auto hasPrice = [&](std::uint32_t i) { return prepared.hasPrice[i] != 0; };
    auto priceOf = [&](std::uint32_t i) { return prepared.price[i]; };
    switch (order) {
        case kPriceLowToHigh:
            sortByKey<double>(passing, hasPrice, priceOf, [](double a, double b) { return a < b; });
            break;
        case kPriceHighToLow:
            sortByKey<double>(passing, hasPrice, priceOf, [](double a, double b) { return b < a; });
            break;
        case kDistanceLowToHigh:
            // NaN marks an item without a distance, so the keyed part never holds one.
            sortByKey<double>(
                passing, [&](std::uint32_t i) { return !std::isnan(prepared.distance[i]); },
                [&](std::uint32_t i) { return prepared.distance[i]; },
                [](double a, double b) { return a < b; });
            break;
        default:
            break;  // no such order: document order
    }
}

// Every item in the order `order` names (a SortOrder), sorted once per prepared catalogue and
// order: the passing items of any query, taken in this order, are sorted already.
const std::vector<std::uint32_t>& itemsInOrder(const PreparedCatalogue& prepared, int order) {
    const auto slot = static_cast<std::size_t>(order);
    if (!prepared.sortOrderReady[slot]) {
        std::vector<std::uint32_t> all(prepared.items.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint32_t>(i);
        sortPassing(prepared, all, order);
        prepared.itemsBySortOrder[slot] = std::move(all);
        prepared.sortOrderReady[slot] = true;
    }
    return prepared.itemsBySortOrder[slot];
}

bool isSortOrder(int order) {
    return order == kPriceLowToHigh || order == kPriceHighToLow || order == kDistanceLowToHigh;
}

}  // namespace

void updateShownItems() {
    const PreparedCatalogue& prepared = preparedCatalogueFor(catalogueTree());
    const std::int64_t currentID = model::currentUser().user_ID;

    // The last user with the current identifier wins; with none, the entry stays as it was.
    std::vector<std::uint8_t> ownUser(prepared.users.size(), 0);
    for (std::size_t u = 0; u < prepared.users.size(); ++u) {
        if (prepared.userHasID[u] && prepared.userID[u] == currentID) {
            ownUser[u] = 1;
            currentUserEntry() = prepared.users[u];
        }
    }

    const std::vector<std::uint8_t>& hidden = borrowedMaskFor(prepared, currentUserEntry());
    const int order = sortIndex();
    // A sortIndex that names no order leaves document order.
    const std::vector<std::uint32_t>* walk = isSortOrder(order) ? &itemsInOrder(prepared, order) : nullptr;
    std::vector<std::uint32_t> passing = passingItems(prepared, ownUser, hidden, makeQuery(prepared), walk);

    std::vector<platform::JsonValue>& shown = shownItems();
    shown.clear();
    shown.reserve(passing.size());
    for (std::uint32_t i : passing) shown.push_back(prepared.items[i]);

    reloadBrowseGrid();
}

std::string describeWords(const std::vector<std::string>& words) {
    std::string line = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) line += ", ";
        line += '"';
        for (char c : words[i]) {
            switch (c) {
                case '"': line += "\\\""; break;
                case '\\': line += "\\\\"; break;
                case '\n': line += "\\n"; break;
                case '\r': line += "\\r"; break;
                case '\t': line += "\\t"; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                        char escaped[8];
                        std::snprintf(escaped, sizeof escaped, "\\u{%x}",
                                      static_cast<unsigned>(static_cast<unsigned char>(c)));
                        line += escaped;
                    } else {
                        line += c;
                    }
            }
        }
        line += '"';
    }
    line += ']';
    return line;
}

void updateSearchWords(std::string_view text) {
    std::string lower = lowerCased(text);
    std::vector<std::string> words;
    for (std::string_view word : wordsAtSpaces(lower)) words.emplace_back(word);
    searchWords() = std::move(words);
    platform::print(describeWords(searchWords()));
    updateShownItems();
}

}  // namespace browse
