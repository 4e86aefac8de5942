#include "browse/CatalogueQuery.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "browse/CatalogueAhead.h"
#include "browse/PreparedCatalogue.h"
#include "browse/QueryIndex.h"
#include "browse/TextMatching.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"
#include "model/store/DocumentText.h"
#include "platform/foundation/Console.h"

namespace browse {

void loadCatalogue() {
    std::optional<std::filesystem::path> document = model::userDocumentLocation();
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
        const model::TextInFile known = model::textInFileOf(document);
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
    // Read and prepared ahead by a worker, and the file is still what it read.
    if (std::optional<CatalogueAhead> ahead = takeCatalogueAhead(document)) {
        catalogueTree() = ahead->prepared.tree;
        catalogueSource() = CatalogueSource{document.string(), ahead->identity, ahead->storeTextVersion == 0,
                                            ahead->storeTextVersion, catalogueTree()};
        buildQueryIndex(adoptPreparedCatalogue(std::move(ahead->prepared)));
        return {true, {}};
    }
    // The file holds the store's own text (written there, or found there byte for byte):
    // prepared from that, unread.
    if (std::optional<TextToPrepare> text = textToPrepare(document, model::adoptTextInFile(document))) {
        if (std::optional<PreparedCatalogue> prepared =
                prepareCatalogueFromText(*text->inFile.text, text->places.start, text->places.end, text->file)) {
            catalogueTree() = prepared->tree;
            catalogueSource() =
                CatalogueSource{document.string(), text->inFile.identity, false, text->inFile.version, catalogueTree()};
            buildQueryIndex(adoptPreparedCatalogue(std::move(*prepared)));
            return {true, {}};
        }
    }
    CatalogueSource source;
    source.path = document.string();
    static model::FileBytes file;
    model::readDocument(document, file);
    if (!file.ok()) {
        platform::print("Error reading json file");
        std::string problem = std::move(file.error);
        file.error.clear();
        file.releaseBuffer();
        return {false, problem};
    }
    platform::JsonParseResult parsed = platform::JsonValue::parsePadded(file.bytes);
    source.identity = file.identity;
    source.settled = model::settled(file.identity);
    if (file.bytes.capacity() > kKeepReadBufferUpTo) file.releaseBuffer();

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
    buildQueryIndex(preparedCatalogueFor(catalogueTree()));
    return {true, {}};
}

namespace {

// The query inputs, turned into numbers of the prepared catalogue.
struct Query {
    bool searching = false;
    std::vector<std::uint32_t> wantedWords;  // word numbers names have, each once
    bool filterCategory = false;
    std::uint32_t category = 0;  // 0: no item can match
    bool filterSize = false;
    std::uint32_t size = 0;
    bool filterColor = false;
    std::vector<std::uint8_t> wantedColor;  // by colour number; empty when no colour is wanted
    std::optional<double> maxPrice;
    std::optional<double> maxDistance;
    bool savedOnly = false;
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
        for (const std::string& word : words) {
            // 0: a word no name has, which finds nothing.
            const std::uint32_t number = prepared.words.find(canonicalForm(word));
            if (number != 0) query.wantedWords.push_back(number);
        }
        std::sort(query.wantedWords.begin(), query.wantedWords.end());
        query.wantedWords.erase(std::unique(query.wantedWords.begin(), query.wantedWords.end()),
                                query.wantedWords.end());
    }
    query.filterCategory = categoryFilterOn();
    if (query.filterCategory) {
        query.category = keyNumber(categoryKeys(), categoryIndex(), prepared.categories);
    }
    query.filterSize = sizeIndex() != kAllSizesIndex;
    if (query.filterSize) query.size = keyNumber(sizeKeys(), sizeIndex(), prepared.sizes);
    query.filterColor = !colorFilter().empty();
    for (const std::string& color : colorFilter()) {
        const std::uint32_t number = prepared.colors.find(canonicalForm(color));
        if (number == 0) continue;  // a colour no item has
        if (query.wantedColor.size() <= number) query.wantedColor.resize(number + 1, 0);
        query.wantedColor[number] = 1;
    }
    // NaN as a ceiling would let nothing through by accident; the sheet never sets one.
    if (maxPriceFilter() && !std::isnan(*maxPriceFilter())) query.maxPrice = maxPriceFilter();
    if (maxDistanceFilter() && !std::isnan(*maxDistanceFilter())) query.maxDistance = maxDistanceFilter();
    query.savedOnly = savedOnlyFilter();
    return query;
}

// Working memory kept from one rebuild to the next: fresh memory would cost a page fault for
// every 4 KiB it spans, on every rebuild of a large catalogue.
struct Scratch {
    std::vector<std::uint32_t> found;    // items with a search word
    std::vector<std::uint32_t> passing;  // the items listed (the shown list's old rows between uses)
    std::vector<std::uint8_t> marks;     // one per item, all clear between uses
};

Scratch& scratch() {
    static Scratch kept;
    return kept;
}

// The marks for `count` items: whoever sets marks clears them again.
std::vector<std::uint8_t>& itemMarks(std::size_t count) {
    std::vector<std::uint8_t>& marks = scratch().marks;
    if (marks.size() < count) marks.resize(count, 0);
    return marks;
}

// Below this share of the catalogue, a list is sorted as it is; above, the marked items are
// picked out of a whole walk, which costs the same whatever the list's length.
constexpr std::size_t kFewItemsDivisor = 64;

bool fewItems(std::size_t listed, std::size_t catalogue) { return listed < catalogue / kFewItemsDivisor; }

// Fills `found` with the items whose name has a wanted word, in document order, each once.
void findItemsWithAnyWord(const PreparedCatalogue& prepared, const Query& query, std::vector<std::uint32_t>& found) {
    found.clear();
    std::size_t total = 0;
    for (std::uint32_t word : query.wantedWords) total += itemsWithWord(prepared, word).size();
    const std::size_t count = prepared.items.size();
    if (query.wantedWords.size() < 2 || fewItems(total, count)) {
        for (std::uint32_t word : query.wantedWords) {
            std::span<const std::uint32_t> items = itemsWithWord(prepared, word);
            found.insert(found.end(), items.begin(), items.end());
        }
        if (query.wantedWords.size() < 2) return;  // one word's list is in order already
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return;
    }
    std::vector<std::uint8_t>& marks = itemMarks(count);
    for (std::uint32_t word : query.wantedWords) {
        for (std::uint32_t i : itemsWithWord(prepared, word)) marks[i] = 1;
    }
    // Without a branch per item, as in putInOrder; the list has room for every item.
    found.resize(total + 1);
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        found[at] = i;
        at += marks[i];
        marks[i] = 0;
    }
    found.resize(at);
}

// The candidates a narrowing can name from an index, in document order: the saved items, or
// the items up to a price or distance ceiling when they are few. False when no narrowing
// names few enough, and every item is a candidate.
bool findFewCandidates(const PreparedCatalogue& prepared, const Query& query, std::vector<std::uint32_t>& found) {
    found.clear();
    const std::size_t count = prepared.items.size();
    if (query.savedOnly) {
        appendItemsWithIDs(prepared, savedItemIDs(), found);
        return true;
    }
    std::span<const std::uint32_t> fewest;
    bool any = false;
    for (auto [ceiling, order] : {std::pair{query.maxPrice, int{kPriceLowToHigh}},
                                  std::pair{query.maxDistance, int{kDistanceLowToHigh}}}) {
        if (!ceiling) continue;
        const std::span<const std::uint32_t> upTo = itemsUpTo(prepared, order, *ceiling);
        if (!any || upTo.size() < fewest.size()) fewest = upTo;
        any = true;
    }
    if (!any || !fewItems(fewest.size(), count)) return false;
    found.assign(fewest.begin(), fewest.end());
    std::sort(found.begin(), found.end());
    return true;
}

// Fills `passing` with the items that pass every active test, in document order. A search
// visits only the items that have one of its words; a narrowing that an index answers with
// few items, only those.
void findPassingItems(const PreparedCatalogue& prepared, const std::vector<std::uint8_t>& ownUser,
                      const std::vector<std::uint8_t>& hidden, const Query& query,
                      std::vector<std::uint32_t>& passing) {
    auto passes = [&](std::uint32_t i) {
        if (ownUser[prepared.itemUser[i]]) return false;
        if (!hidden.empty() && hidden[i]) return false;
        if (query.filterCategory && (query.category == 0 || prepared.category[i] != query.category)) {
            return false;
        }
        if (query.filterSize && (query.size == 0 || prepared.size[i] != query.size)) return false;
        if (query.filterColor) {
            const std::uint32_t color = prepared.color[i];
            if (color >= query.wantedColor.size() || query.wantedColor[color] == 0) return false;
        }
        if (query.maxPrice && (prepared.hasPrice[i] == 0 || !(prepared.price[i] <= *query.maxPrice))) return false;
        if (query.maxDistance && !(prepared.distance[i] <= *query.maxDistance)) return false;  // NaN: none
        return true;
    };
    passing.clear();
    std::vector<std::uint32_t>& found = scratch().found;
    if (query.searching) {
        findItemsWithAnyWord(prepared, query, found);
        if (query.savedOnly) {
            // Both narrow: the saved items are few, the search's may be many.
            std::vector<std::uint32_t> saved;
            appendItemsWithIDs(prepared, savedItemIDs(), saved);
            std::vector<std::uint32_t> both;
            std::set_intersection(found.begin(), found.end(), saved.begin(), saved.end(), std::back_inserter(both));
            found.swap(both);
        }
        for (std::uint32_t i : found) {
            if (passes(i)) passing.push_back(i);
        }
        return;
    }
    if (findFewCandidates(prepared, query, found)) {
        for (std::uint32_t i : found) {
            if (passes(i)) passing.push_back(i);
        }
        return;
    }
    const auto count = static_cast<std::uint32_t>(prepared.items.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (passes(i)) passing.push_back(i);
    }
}

// Puts `passing` (in document order) into the sort order `order`, as itemsInOrder has it.
void putInOrder(const PreparedCatalogue& prepared, std::vector<std::uint32_t>& passing, int order) {
    const std::size_t count = prepared.items.size();
    if (fewItems(passing.size(), count)) {
        sortFewItems(prepared, passing, order);
        return;
    }
    std::vector<std::uint8_t>& marks = itemMarks(count);
    for (std::uint32_t i : passing) marks[i] = 1;
    // Without a branch per item: a quarter or half of them kept would make it a coin toss.
    const std::size_t listed = passing.size();
    passing.push_back(0);  // takes the writes after the last kept item
    std::size_t at = 0;
    for (std::uint32_t i : itemsInOrder(prepared, order)) {
        passing[at] = i;
        at += marks[i];
        marks[i] = 0;
    }
    passing.resize(listed);
}

bool sameEntry(const SharedValues::Entry& a, const SharedValues::Entry& b) {
    const auto* placeA = std::get_if<FilePlace>(&a);
    const auto* placeB = std::get_if<FilePlace>(&b);
    if (placeA && placeB) return placeA->offset == placeB->offset && placeA->length == placeB->length;
    const auto* valueA = std::get_if<platform::JsonValue>(&a);
    const auto* valueB = std::get_if<platform::JsonValue>(&b);
    return valueA && valueB && valueA->sharesNodeWith(*valueB);
}

// User u's entry of `prepared`, read again only when the catalogue holds another one for it: a
// user kept as its place in the file is parsed once, not on every rebuild, and stays the same
// value, so the borrowed mask made for it is kept too.
const platform::JsonValue& userEntryOf(const PreparedCatalogue& prepared, std::size_t u) {
    struct Kept {
        platform::JsonValue tree;
        std::size_t user = 0;
        SharedValues::Entry entry;
        platform::JsonValue value;
    };
    static std::optional<Kept> kept;
    const SharedValues::Entry& entry = prepared.users.entry(u);
    if (!kept || !kept->tree.sharesNodeWith(prepared.tree) || kept->user != u || !sameEntry(kept->entry, entry)) {
        kept = Kept{prepared.tree, u, entry, prepared.users[u]};
    }
    return kept->value;
}

}  // namespace

void updateShownItems() {
    const PreparedCatalogue& prepared = preparedCatalogueFor(catalogueTree());
    const std::int64_t currentID = model::currentUser().user_ID;

    // The last user with the current identifier wins; with none, the entry stays as it was.
    std::vector<std::uint8_t> ownUser(prepared.users.size(), 0);
    std::optional<std::size_t> lastOwn;
    for (std::size_t u = 0; u < prepared.users.size(); ++u) {
        if (prepared.userHasID[u] && prepared.userID[u] == currentID) {
            ownUser[u] = 1;
            lastOwn = u;
        }
    }
    if (lastOwn) currentUserEntry() = userEntryOf(prepared, *lastOwn);

    const std::vector<std::uint8_t>& hidden = borrowedMaskFor(prepared, currentUserEntry());
    std::vector<std::uint32_t>& passing = scratch().passing;
    findPassingItems(prepared, ownUser, hidden, makeQuery(prepared), passing);

    // A sortIndex that names no order leaves document order.
    if (isSortOrder(sortIndex())) putInOrder(prepared, passing, sortIndex());

    shownItems().replace(prepared.items, passing);

    reloadBrowseGrid();
}

std::vector<std::string> offeredColors() {
    const PreparedCatalogue& prepared = preparedCatalogueFor(catalogueTree());
    const std::int64_t currentID = model::currentUser().user_ID;
    std::vector<std::uint8_t> offered(prepared.colors.size() + 1, 0);
    for (std::size_t i = 0; i < prepared.items.size(); ++i) {
        const std::uint32_t user = prepared.itemUser[i];
        if (prepared.userHasID[user] && prepared.userID[user] == currentID) continue;
        offered[prepared.color[i]] = 1;
    }
    const std::vector<std::string_view> texts = prepared.colors.inOrder();
    std::vector<std::string> colors;
    for (std::size_t number = 1; number < offered.size(); ++number) {
        if (offered[number]) colors.emplace_back(texts[number - 1]);
    }
    std::sort(colors.begin(), colors.end());
    return colors;
}

std::vector<std::int64_t> savedIDsIn(const platform::JsonValue& userEntry) {
    std::vector<std::int64_t> ids;
    for (const platform::JsonValue& member : userEntry["saved"].members()) {
        const std::optional<double> number = member.numberValue();
        const std::optional<std::int64_t> id = member.integerValue();
        if (!number || !id || static_cast<double>(*id) != *number) continue;
        if (std::find(ids.begin(), ids.end(), *id) == ids.end()) ids.push_back(*id);
    }
    return ids;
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
