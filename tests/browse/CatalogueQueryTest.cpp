/*
 * Checks which catalogue items get listed, and in which order, for a given document, signed-in
 * user, search, category, size and sort order, and how the document is read from search.json in
 * the bundle. The query tests assign a parsed tree and the inputs through accessors that return
 * references to shared state, trigger a rebuild, then compare the listed item ids in order. The
 * rebuild comes from updateShownItems, or from updateSearchWords, which stores the words and
 * rebuilds by itself. Two tests skip that path and call borrowedMask on a prepared catalogue to
 * check the hiding of borrowed copies on long lists. The loading tests write real files, call
 * loadCatalogue and look at the tree, the console lines and the list.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BrowseTestSupport.h"
#include "browse/CatalogueQuery.h"
#include "browse/PreparedCatalogue.h"
#include "model/AppState.h"
#include "model/store/DocumentStore.h"

namespace {

using browsetest::BrowseTest;
using browsetest::parsed;
using browsetest::shownIds;

// User 123 is the signed-in user. 27 equals the entry of 123's "borrowed" list (keys in
// another order, 8 written as 8.0).
constexpr const char* kCatalogue = R"([
  {"user_ID": 123, "closet": [
     {"item_id": 100, "name": "Red shirt", "price": 1, "category": "shirt", "size": "M", "distance": "0.1 mi"}],
   "borrowed": [
     {"price": 8.0, "name": "Green scarf", "item_id": 27, "category": "shirt", "size": "S", "distance": "3 mi"}]},
  {"user_ID": 7, "closet": [
     {"item_id": 20, "name": "red dress", "price": 12, "category": "dress", "size": "M", "distance": "2 mi"},
     {"item_id": 21, "name": "Blue shirt", "price": 7, "category": "shirt", "size": "S", "distance": "0.8 mi"},
     {"item_id": 22, "name": "Shirt, blue", "price": 5, "category": "shirt", "size": "L", "distance": "1.2 mi"},
     {"item_id": 23, "name": "Shirts", "price": 9, "category": "shirt", "size": "XL", "distance": "4 mi"},
     {"item_id": 24, "name": "Slim pants", "price": 3, "category": "pant", "size": "M", "distance": "5 mi"},
     {"item_id": 25, "name": "Wide pants", "price": 4, "category": "pants", "size": "M", "distance": "6 mi"},
     {"item_id": 26, "name": "Cargo Pants", "price": 6, "category": "Pants", "size": "L", "distance": "7 mi"},
     {"item_id": 27, "name": "Green scarf", "price": 8, "category": "shirt", "size": "S", "distance": "3 mi"}]},
  {"user_ID": 8, "closet": [
     {"item_id": 30, "name": "Summer  dress", "price": 15, "category": "dress", "size": "XS", "distance": "1.2 mi"}]}
])";

// Items that lack what a test or an order reads, and texts that need Unicode rules.
constexpr const char* kIrregular = R"([
  {"user_ID": 7, "closet": [
     {"item_id": 40, "name": "Caf\u00e9 coat", "category": "dress", "size": "M", "price": 9, "distance": "9 mi"},
     {"item_id": 41, "category": "dress", "size": "M", "price": 2},
     {"item_id": 42, "name": "\u0130stanbul coat", "size": "M", "distance": "nan mi"},
     {"item_id": 43, "name": "\u03a3\u0391\u03a3 hat", "price": 1.9, "distance": "1.2mi"},
     {"item_id": 44, "name": "Plain coat", "price": "5", "category": 4, "distance": "0.5 mi"},
     {"item_id": 45, "name": "Big coat", "price": 5, "size": "M", "distance": "inf mi"}]},
  {"closet": [{"item_id": 50, "name": "Anonymous coat", "price": 0, "distance": "0 mi"}]},
  {"user_ID": 9},
  {"user_ID": 10, "closet": "not a list"}
])";

// The signed-in user borrowed copies of 60 and 61; 61's copy differs in one member.
constexpr const char* kBorrowing = R"([
  {"user_ID": 123, "closet": [], "borrowed": [
     {"item_id": 60, "name": "Coat", "borrowed": true, "borrowed_by": 123, "price": 4},
     {"item_id": 61, "name": "Hat", "borrowed": true, "borrowed_by": 123, "price": 2}]},
  {"user_ID": 5, "closet": [
     {"item_id": 60, "name": "Coat", "borrowed": true, "borrowed_by": 123, "price": 4},
     {"item_id": 61, "name": "Hat", "borrowed": false, "borrowed_by": 123, "price": 2},
     {"item_id": 62, "name": "Coat", "borrowed": true, "borrowed_by": 123, "price": 4, "size": "M"}]}
])";

// Prices that share a whole part: they order by their real value, and equal prices (3.5 and
// 3.50) keep document order.
constexpr const char* kFractions = R"([
  {"user_ID": 8, "closet": [
     {"item_id": 70, "price": 3.5},
     {"item_id": 71, "price": 3},
     {"item_id": 72, "price": 3.25},
     {"item_id": 73, "price": 3.50},
     {"item_id": 74, "price": 2.99},
     {"item_id": 75, "price": true}]}
])";

// The signed-in user borrowed "Café" written precomposed; the closet holds it decomposed
// (canonically equivalent: hidden), with an acute on another letter (listed), and with a
// grave accent (listed).
constexpr const char* kCanonicalBorrowing = R"([
  {"user_ID": 123, "closet": [], "borrowed": [{"item_id": 70, "name": "Caf\u00e9", "price": 3}]},
  {"user_ID": 5, "closet": [
     {"item_id": 70, "name": "Cafe\u0301", "price": 3},
     {"item_id": 71, "name": "Ca\u0301fe", "price": 3},
     {"item_id": 72, "name": "Caf\u00e8", "price": 3}]}
])";

// One row of the query table. Rows are filled by position, and category, size and sort are all
// plain ints, so two swapped values still compile and merely test something else. An absent search
// differs from an empty one: the first rebuilds directly, while "" goes through updateSearchWords
// and must come out as no search. The expected ids are in listing order, not a set.
struct QueryCase {
    const char* label;
    const char* document;
    std::optional<const char*> search = std::nullopt;  // run through updateSearchWords
    int category = browse::kAllCategoriesIndex;
    int size = browse::kAllSizesIndex;
    int sort = browse::kPriceLowToHigh;
    std::int64_t user = 123;
    std::vector<long long> expected;
};

// In these rows 5 means all categories or all sizes, and sort 0, 1 and 2 mean price up, price down
// and distance up. Equal keys keep document order: items 22 and 30 are both at 1.2 mi, and 22
// comes first because its user does. Items without a usable key go last in either price direction,
// so 42 (no price) and 44 (price is the text "5") end both price lists of kIrregular.
const QueryCase kQueryCases[] = {
    {"no inputs: other users' closets less the borrowed copy, cheapest first", kCatalogue,
     {}, 5, 5, 0, 123, {24, 25, 22, 26, 21, 23, 20, 30}},
    {"price high to low", kCatalogue, {}, 5, 5, 1, 123, {30, 20, 23, 21, 26, 22, 25, 24}},
    {"distance low to high", kCatalogue, {}, 5, 5, 2, 123, {21, 22, 30, 20, 23, 24, 25, 26}},
    {"search words combine by OR, own closet never listed", kCatalogue,
     "Red Shirt", 5, 5, 0, 123, {21, 20}},
    {"whole words only, punctuation stays on the word", kCatalogue, "shirt", 5, 5, 0, 123, {21}},
    {"punctuated search word", kCatalogue, "shirt,", 5, 5, 0, 123, {22}},
    {"empty search applies no search", kCatalogue, "", 5, 5, 0, 123,
     {24, 25, 22, 26, 21, 23, 20, 30}},
    {"leading space switches the search off", kCatalogue, " red", 5, 5, 0, 123,
     {24, 25, 22, 26, 21, 23, 20, 30}},
    {"an empty word inside matches a double space in a name", kCatalogue, "x  y", 5, 5, 0, 123,
     {30}},
    {"a trailing space adds an empty word", kCatalogue, "scarf ", 5, 5, 0, 123, {30}},
    {"the Pants choice matches the key \"pant\" only", kCatalogue, {}, 1, 5, 0, 123, {24}},
    {"size M", kCatalogue, {}, 5, 2, 0, 123, {24, 25, 20}},
    {"category, size and search together", kCatalogue, "summer", 4, 0, 0, 123, {30}},
    {"category and size exclude each other", kCatalogue, {}, 4, 1, 0, 123, {}},
    {"no user with the current identifier: nothing hidden, every closet listed", kCatalogue,
     {}, 5, 5, 0, 999, {100, 24, 25, 22, 26, 21, 27, 23, 20, 30}},
    {"another signed-in user", kCatalogue, "red", 5, 5, 0, 7, {100}},

    {"fractions order low to high; a boolean is no price", kFractions, {}, 5, 5, 0, 123,
     {74, 71, 72, 70, 73, 75}},
    {"fractions order high to low; equal prices keep document order", kFractions, {}, 5, 5, 1, 123,
     {70, 73, 72, 71, 74, 75}},

    {"borrowed copies hide only items equal in every member", kBorrowing, {}, 5, 5, 0, 123,
     {61, 62}},
    {"a borrowed copy hides the canonically equivalent item", kCanonicalBorrowing, {}, 5, 5, 0, 123,
     {71, 72}},

    {"without inputs every item is listed; keyless items last, in document order", kIrregular,
     {}, 5, 5, 0, 123, {50, 43, 41, 45, 40, 42, 44}},
    {"price high to low, keyless last", kIrregular, {}, 5, 5, 1, 123, {40, 45, 41, 43, 50, 42, 44}},
    {"distance: NaN, no number and no text go last", kIrregular, {}, 5, 5, 2, 123,
     {50, 44, 40, 45, 41, 42, 43}},
    {"search drops items without a name", kIrregular, "coat", 5, 5, 0, 123, {50, 45, 40, 42, 44}},
    {"canonically equivalent search word", kIrregular, "cafe\xcc\x81", 5, 5, 0, 123, {40}},
    {"upper-case accented search word", kIrregular, "CAF\xc3\x89", 5, 5, 0, 123, {40}},
    {"dotted capital I lower-cases to i and a dot", kIrregular, "i\xcc\x87stanbul", 5, 5, 0, 123,
     {42}},
    {"same word typed in capitals", kIrregular, "\xc4\xb0STANBUL", 5, 5, 0, 123, {42}},
    {"plain i does not find it", kIrregular, "istanbul", 5, 5, 0, 123, {}},
    {"final sigma", kIrregular, "\xcf\x83\xce\xb1\xcf\x82", 5, 5, 0, 123, {43}},
    {"non-final sigma at the end does not match", kIrregular, "\xcf\x83\xce\xb1\xcf\x83", 5, 5, 0,
     123, {}},
    {"category filter drops items without a category text", kIrregular, {}, 4, 5, 0, 123,
     {41, 40}},
    {"size filter drops items without a size", kIrregular, {}, 5, 2, 2, 123, {40, 45, 41, 42}},
};

// Adds nothing to BrowseTest but a suite name. GoogleTest builds a new fixture for each test, so
// each one starts from reset state, filled key lists, all sizes and an empty record of console
// lines.
class CatalogueQuery : public BrowseTest {};

// Runs the rows one after another inside a single fixture, so the loop itself has to undo what the
// previous row left behind.
TEST_F(CatalogueQuery, QueryCases) {
    for (const QueryCase& c : kQueryCases) {
        SCOPED_TRACE(c.label);
        // The entry of the signed-in user outlives a catalogue that lacks that user. Without this
        // reset the row for user 999 would still use the entry of 123 and hide item 27. The reset
        // also empties the key lists and sets the size index to 0, so the lists are filled again
        // right after it and the size is assigned below.
        browse::resetBrowseState();
        browse::fillKeyLists();
        browse::catalogueTree() = parsed(c.document);
        model::currentUser().user_ID = c.user;
        // The category has a separate switch besides its index, whereas "all sizes" is just an
        // index value. A row with category 5 therefore turns the filter off and leaves the index
        // at 0, which must then have no effect.
        browse::categoryFilterOn() = c.category != browse::kAllCategoriesIndex;
        browse::categoryIndex() = browse::categoryFilterOn() ? c.category : 0;
        browse::sizeIndex() = c.size;
        browse::sortIndex() = c.sort;
        // updateSearchWords rebuilds the list itself, so only a row without a search needs the
        // explicit rebuild.
        if (c.search) {
            browse::updateSearchWords(*c.search);
        } else {
            browse::updateShownItems();
        }
        EXPECT_EQ(shownIds(), c.expected);
    }
}

// 15,000 borrowed entries and 15,000 closet items all share one "item_id": the work of the
// borrowed test must still grow with the size of the lists, not with their product.
TEST_F(CatalogueQuery, BorrowedTestDoesNotCompareEveryItemWithEveryEntry) {
    // Comparing each item with each entry would take 15,000 x 15,000 = 225,000,000 comparisons.
    // The bound checked at the end allows 30,000. Since the "item_id" is the same everywhere, a
    // lookup by that id alone cannot keep the count down.
    constexpr int kCount = 15'000;
    std::string document = R"([{"user_ID": 123, "closet": [], "borrowed": [)";
    for (int i = 0; i < kCount; ++i) {
        // The raw string stops in the middle of the name, and the number and closing quote are
        // appended: i = 3 gives a comma and then {"item_id": 1, "name": "b3"}. The first element
        // takes no comma, which keeps the JSON valid.
        document += (i ? "," : "") + std::string(R"({"item_id": 1, "name": "b)") + std::to_string(i) + "\"}";
    }
    document += R"(]}, {"user_ID": 5, "closet": [)";
    for (int i = 0; i < kCount; ++i) {
        // Every thousandth item equals an entry; the others differ from all of them.
        const std::string name = i % 1000 == 0 ? "b" + std::to_string(i) : "i" + std::to_string(i);
        // The members are written in the opposite order to the entries, so an item is found only
        // if equality ignores member order.
        document += (i ? "," : "") + std::string(R"({"name": ")") + name + R"(", "item_id": 1})";
    }
    document += "]}]";
    const platform::JsonValue tree = parsed(document);
    const browse::PreparedCatalogue prepared = browse::prepareCatalogue(tree);
    std::size_t comparisons = 0;
    // The first user in the tree is 123, whose borrowed list is the one to apply. The mask has one
    // element per closet item of the whole catalogue, in document order. The closet of 123 is
    // empty and borrowed entries are not items, so element i belongs to item i of user 5.
    const std::vector<std::uint8_t> hidden =
        browse::borrowedMask(prepared, *tree.members().begin(), &comparisons);
    ASSERT_EQ(hidden.size(), std::size_t{kCount});
    // The elements are compared with a bool, so the mask must hold exactly 1 for hidden and 0 for
    // listed. Fifteen items are hidden: 0, 1000 and so on up to 14,000.
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(hidden[i], i % 1000 == 0) << i;
    EXPECT_LE(comparisons, std::size_t{2 * kCount});
}

// Thousands of entries, each with its own "item_id": the first test by "item_id" hash must
// let through every item an entry equals, and only an equal one is hidden.
TEST_F(CatalogueQuery, ALongBorrowedListOfDistinctIdsHidesExactlyItsItems) {
    // The entries carry the ids 4, 8, up to 20,000, which makes 5,000 of them. Of these, 625 have
    // an id divisible by 32 and the name "other", so 4,375 items should be hidden.
    constexpr int kCount = 20'000;
    std::string document = R"([{"user_ID": 123, "closet": [], "borrowed": [)";
    for (int id = 4; id <= kCount; id += 4) {
        // Every eighth entry differs from its item in the name alone: not hidden.
        const std::string name = id % 32 == 0 ? "other" : "n" + std::to_string(id);
        document += (id > 4 ? "," : "") + std::string(R"({"item_id": )") + std::to_string(id) + R"(, "name": ")" +
                    name + "\"}";
    }
    document += R"(]}, {"user_ID": 5, "closet": [)";
    for (int id = 1; id <= kCount; ++id) {
        document += (id > 1 ? "," : "") + std::string(R"({"name": "n)") + std::to_string(id) +
                    R"(", "item_id": )" + std::to_string(id) + "}";
    }
    document += "]}]";
    const platform::JsonValue tree = parsed(document);
    const browse::PreparedCatalogue prepared = browse::prepareCatalogue(tree);
    const std::vector<std::uint8_t> hidden = browse::borrowedMask(prepared, *tree.members().begin());
    ASSERT_EQ(hidden.size(), std::size_t{kCount});
    // Ids start at 1 and mask positions at 0, hence id - 1. Item 8 equals its entry {8, "n8"} and
    // is hidden. Item 32 shares only the id with {32, "other"} and stays listed, which shows that
    // a matching id hash is not enough. Item 5 has no entry at all.
    for (int id = 1; id <= kCount; ++id) EXPECT_EQ(hidden[id - 1], id % 4 == 0 && id % 32 != 0) << id;
}

// Follows one search from the typed text to the list. The text is split at each space, so the two
// spaces in "Red  SHIRT" leave an empty word between "red" and "shirt", and that word takes part
// in the matching like the others.
TEST_F(CatalogueQuery, SearchWordsAreLowerCasedTracedAndKept) {
    browse::catalogueTree() = parsed(kCatalogue);
    int reloads = 0;
    // The handler refers to a local counter, so it may run only while this test body does. It
    // counts one call per rebuild, whether the rebuild comes from a new search or from
    // updateShownItems.
    browse::setReloadHandler([&] { ++reloads; });
    browse::updateSearchWords("Red  SHIRT");
    EXPECT_EQ(browse::searchWords(), (std::vector<std::string>{"red", "", "shirt"}));
    // The words are written as one console line in list form, after lower-casing, with the empty
    // word kept as "".
    EXPECT_EQ(lines, (std::vector<std::string>{R"(["red", "", "shirt"])"}));
    EXPECT_EQ(reloads, 1);
    // The empty word finds the double space of "Summer  dress".
    EXPECT_EQ(shownIds(), (std::vector<long long>{21, 20, 30}));
    // The words stay until the next edit: a later rebuild applies them again.
    browse::updateShownItems();
    // Item 100, "Red shirt", is absent although it matches: the fixture's reset leaves 123 signed
    // in, and that closet is not listed.
    EXPECT_EQ(shownIds(), (std::vector<long long>{21, 20, 30}));
    EXPECT_EQ(reloads, 2);
}

// Covers two rules for the stored entry: when several users have the current identifier the last
// one wins, and when none has it the entry from the previous rebuild remains.
TEST_F(CatalogueQuery, CurrentUserEntryIsTheLastMatchAndSurvivesAMiss) {
    browse::catalogueTree() = parsed(R"([{"user_ID": 123, "tag": "first"}, {"user_ID": 123, "tag": "last"}])");
    browse::updateShownItems();
    EXPECT_EQ(browse::currentUserEntry()["tag"].textValue(), "last");

    // A catalogue without the user leaves the entry (and what it hides) as it was.
    browse::catalogueTree() = parsed(R"([{"user_ID": 123, "borrowed": [{"item_id": 1}]}])");
    // This rebuild is what stores the entry with the borrowed list. If it were left out, the next
    // catalogue would be listed against the older entry tagged "last", which borrows nothing, and
    // item 1 would show.
    browse::updateShownItems();
    browse::catalogueTree() = parsed(R"([{"user_ID": 5, "closet": [{"item_id": 1}, {"item_id": 2}]}])");
    browse::updateShownItems();
    EXPECT_EQ(browse::currentUserEntry()["borrowed"], parsed(R"([{"item_id": 1}])"));
    EXPECT_EQ(shownIds(), (std::vector<long long>{2}));
}

// The same accented letter is written as one code point in item 1 and as letter plus combining
// accent in item 2, and both must match one key. The escapes sit in a raw string, so the JSON
// parser decodes them, while the keys below are given as UTF-8 bytes.
TEST_F(CatalogueQuery, CategoryAndSizeCompareByCanonicalEquivalence) {
    browse::catalogueTree() = parsed(R"([{"user_ID": 1, "closet": [
        {"item_id": 1, "category": "caf\u00e9", "size": "\u00c9"},
        {"item_id": 2, "category": "cafe\u0301", "size": "E\u0301"},
        {"item_id": 3, "category": "Caf\u00e9", "size": "\u00e9"}]}])");
    // The single key is the decomposed spelling. Item 3 starts with a capital C and is dropped, so
    // the comparison accepts canonical equivalents but still minds case.
    browse::categoryKeys() = {"cafe\xcc\x81"};
    browse::categoryFilterOn() = true;
    browse::categoryIndex() = 0;
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{1, 2}));

    // With the category filter off, only the size test decides. This time the key is the
    // precomposed capital, and item 3 drops out for its small letter.
    browse::categoryFilterOn() = false;
    browse::sizeKeys() = {"\xc3\x89"};
    browse::sizeIndex() = 0;
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{1, 2}));
}

// An index outside its key list must select nothing, rather than read past the list or count as
// "all". The cases cover indexes too high and negative for category and size, and index values
// that are ordinary except that the lists are empty.
TEST_F(CatalogueQuery, IndexesWithoutAKeyLetNothingThrough) {
    browse::catalogueTree() = parsed(kCatalogue);
    struct Case {
        bool categoryOn;
        int category;
        int size;
        bool emptyKeyLists;
    } cases[] = {{true, 7, 5, false}, {true, -1, 5, false}, {false, 0, 9, false},
                 {false, 0, -2, false}, {true, 0, 5, true}, {false, 0, 1, true}};
    for (const Case& c : cases) {
        // Filled anew in each round, because a case may have cleared the lists.
        browse::fillKeyLists();
        if (c.emptyKeyLists) {
            browse::categoryKeys().clear();
            browse::sizeKeys().clear();
        }
        browse::categoryFilterOn() = c.categoryOn;
        browse::categoryIndex() = c.category;
        browse::sizeIndex() = c.size;
        browse::updateShownItems();
        EXPECT_TRUE(browse::shownItems().empty()) << c.category << " " << c.size;
    }
    // An unknown sort order leaves document order.
    browse::categoryFilterOn() = false;
    // The last case left both key lists empty. With the category filter off and all sizes chosen
    // they do not matter, and the eight items still come through.
    browse::sizeIndex() = browse::kAllSizesIndex;
    browse::sortIndex() = 3;
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{20, 21, 22, 23, 24, 25, 26, 30}));
}

TEST_F(CatalogueQuery, RebuildFollowsTheTreeAndTheUser) {
    // The prepared data of one tree must never answer for another.
    browse::catalogueTree() = parsed(kCatalogue);
    browse::updateShownItems();
    // The document has ten closet items. Item 100 is in the user's own closet and 27 equals a
    // borrowed entry, which leaves eight.
    EXPECT_EQ(browse::shownItems().size(), 8u);
    browse::catalogueTree() = parsed(kBorrowing);
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{61, 62}));
    // User 5 owns the only closet with items, so nothing is left to list. The rebuild also stores
    // the entry of user 5, which has no borrowed list. That is why item 60 reappears for user 42
    // below, ahead of 62 at the same price of 4.
    model::currentUser().user_ID = 5;
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{}));
    model::currentUser().user_ID = 42;  // the entry of user 5 stays and hides nothing
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{61, 60, 62}));
}

// Points the main bundle at a temporary directory. The directory is a member, so it is constructed
// before the constructor body passes on its path, and the BrowseTest destructor unsets the bundle
// directory again.
class CatalogueLoading : public BrowseTest {
protected:
    browsetest::TemporaryDirectory bundle{"browse-bundle"};
    CatalogueLoading() { platform::NSBundle::setMainBundleDirectory(bundle.path()); }
};

TEST_F(CatalogueLoading, ReadsTheResourceAndPicksUpRewrites) {
    bundle.write("search.json", R"([{"user_ID": 1, "closet": [{"item_id": 5, "price": 2}]}])");
    browse::loadCatalogue();
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{5}));
    // Takes a copy of a listed item before the reload replaces the tree and the list, to check
    // that a value handed out earlier does not depend on either.
    platform::JsonValue shown = browse::shownItems().front();

    bundle.write("search.json", R"([{"user_ID": 1, "closet": [{"item_id": 6, "price": 1}, {"item_id": 5, "price": 2}]}])");
    browse::loadCatalogue();
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{6, 5}));
    EXPECT_EQ(shown["item_id"].integerValue(), 5);  // still readable after the reload
    EXPECT_TRUE(lines.empty());
}

// A file that still holds what was parsed may be skipped; any change behind the app's back
// must be read, whether the tree came from a read or from the store's own save.
TEST_F(CatalogueLoading, ChangesBehindTheAppsBackAreAlwaysRead) {
    const std::string first = R"([{"user_ID": 1, "closet": [{"item_id": 5, "price": 2}]}])";
    // The file's text with item 5 renamed 7: the same size.
    auto renumbered = [](const std::filesystem::path& path) {
        // The search text is exactly 12 characters long, space after the colon included, and so is
        // its replacement, which keeps the file size unchanged. If the text is missing, replace
        // throws at the bad position, so a round cannot go on with an unaltered document.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find("\"item_id\": 5");
        EXPECT_NE(at, std::string::npos);
        text.replace(at, 12, "\"item_id\": 7");
        return text;
    };
    // Each case defeats a different shortcut for telling that a file is unchanged: the first keeps
    // size and inode, the second keeps the size but brings a new inode, and the third changes only
    // the times. After a touch the content is the same, so item 5 stays listed, yet the file must
    // still be read again.
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> change;
        std::vector<long long> shown;
    } cases[] = {
        {"same size, new content, same inode",
         [&](auto& path) {
             const std::string text = renumbered(path);
             // Opening for both reading and writing does not truncate, so the text of equal length
             // overwrites the old bytes from the start in the same file. The stream closes when
             // the lambda returns, so the bytes are written out before the reload.
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file << text;
         },
         {7}},
        {"replaced by another file",
         [&](auto& path) {
             bundle.write("other.json", renumbered(path));
             std::filesystem::rename(bundle.path() / "other.json", path);
         },
         {7}},
        {"touched", [](auto& path) { ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }, {5}},
    };
    for (bool fromStore : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (fromStore ? ", after the store's save" : ", after a read"));
            // Written anew in each round, since the previous change may have left item 7 in the
            // file.
            const auto path = bundle.write("search.json", first);
            if (fromStore) {
                model::users() = {model::a_User{1, "", "", "1.2 mi", {}, {}}};
                model::users()[0].closet.push_back(model::Item{5, "", 0, false, 0, "", "", "", 2, "", "1.2 mi", std::nullopt});
                model::saveUserDocument("search", false);
                // Only what loadCatalogue prints is under test, so lines from the save are
                // dropped.
                lines.clear();
            }
            browse::loadCatalogue();
            // Keeps the old tree alive, so that its node can be compared with the one after the
            // reload. The contents would not do for this, because a touched file parses to an
            // equal tree.
            const platform::JsonValue before = browse::catalogueTree();
            c.change(path);
            browse::loadCatalogue();
            EXPECT_FALSE(browse::catalogueTree().sharesNodeWith(before)) << "not read again";
            browse::updateShownItems();
            EXPECT_EQ(shownIds(), c.shown);
            EXPECT_TRUE(lines.empty());
            // The store rounds put a user into the model; the reset keeps it out of the next
            // round.
            model::resetAppState();
        }
    }
}

TEST_F(CatalogueLoading, FailuresKeepTheTree) {
    bundle.write("search.json", R"([{"user_ID": 1, "closet": [{"item_id": 5}]}])");
    browse::loadCatalogue();
    const platform::JsonValue before = browse::catalogueTree();

    // The cases run in order on one bundle, and the order matters: the directory case leaves a
    // directory named search.json, over which a later case could not write a file. The last case
    // removes it. Unusable content gives one console line, while a resource that is not there
    // gives none.
    struct Case {
        const char* label;
        std::function<void()> breakIt;
        std::vector<std::string> lines;
    } cases[] = {
        {"invalid JSON", [&] { bundle.write("search.json", "[{\"user_ID\": 1,"); },
         {"Error reading json file"}},
        {"too deep", [&] { bundle.write("search.json", std::string(100000, '[')); },
         {"Error reading json file"}},
        // Valid JSON, but not a document: the tree it would give holds no users.
        {"a number at the top", [&] { bundle.write("search.json", "5"); }, {"Error reading json file"}},
        {"null at the top", [&] { bundle.write("search.json", "null"); }, {"Error reading json file"}},
        {"a text at the top", [&] { bundle.write("search.json", "\"x\""); }, {"Error reading json file"}},
        {"a directory in its place", [&] {
             std::filesystem::remove(bundle.path() / "search.json");
             std::filesystem::create_directory(bundle.path() / "search.json");
         },
         {}},  // not a file: the bundle has no such resource
        {"missing resource", [&] { std::filesystem::remove_all(bundle.path() / "search.json"); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        lines.clear();
        c.breakIt();
        browse::loadCatalogue();
        EXPECT_EQ(lines, c.lines);
        // Asks for the very same tree, not an equal one, so a failed load must not replace it even
        // with a copy.
        EXPECT_TRUE(browse::catalogueTree().sharesNodeWith(before));
    }
    browse::updateShownItems();
    EXPECT_EQ(shownIds(), (std::vector<long long>{5}));
}

// Documents that are odd but valid still give their catalogue.
TEST_F(CatalogueLoading, ReadsByteOrderMarksAndIntegersBeyond64Bits) {
    // The first text begins with the three bytes of a UTF-8 byte order mark. The second holds an
    // integer one below the smallest signed 64-bit value, which must not spoil the items beside
    // it. Neither document has prices, so item 5 stays first by document order.
    const std::string cases[] = {
        "\xEF\xBB\xBF[{\"user_ID\": 1, \"closet\": [{\"item_id\": 5}]}]",
        R"([{"user_ID": 1, "closet": [{"item_id": 5}, {"item_id": -9223372036854775809}]}])",
    };
    for (const std::string& document : cases) {
        SCOPED_TRACE(document);
        lines.clear();
        bundle.write("search.json", document);
        browse::loadCatalogue();
        browse::updateShownItems();
        EXPECT_TRUE(lines.empty());
        // Stops the test here on an empty list, since calling front on it is undefined.
        ASSERT_FALSE(browse::shownItems().empty());
        EXPECT_EQ(browse::shownItems().front()["item_id"].integerValue(), 5);
    }
}

// Takes away the directory set by the fixture. Loading then leaves the initial empty object in
// place, and a rebuild on a tree without users yields an empty list.
TEST_F(CatalogueLoading, NoBundleAtAllIsSilent) {
    platform::NSBundle::setMainBundleDirectory({});
    browse::loadCatalogue();
    browse::updateShownItems();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(browse::catalogueTree(), platform::JsonValue::emptyObject());
    EXPECT_TRUE(browse::shownItems().empty());
}

// Moves the state away from its initial values first, so that the checks mean something. The
// search stores the entry of user 123 and fills the list, and the fixture has already filled the
// key lists and set the size index.
TEST_F(CatalogueLoading, ResetRestoresEveryInitialValue) {
    bundle.write("search.json", kCatalogue);
    browse::loadCatalogue();
    browse::selectedItem() = parsed(R"({"item_id": 1})");
    browse::categoryFilterOn() = true;
    browse::categoryIndex() = 3;
    browse::sortIndex() = 2;
    int reloads = 0;
    browse::setReloadHandler([&] { ++reloads; });
    browse::updateSearchWords("red");

    browse::resetBrowseState();
    EXPECT_EQ(browse::catalogueTree(), platform::JsonValue::emptyObject());
    EXPECT_EQ(browse::currentUserEntry(), platform::JsonValue::emptyObject());
    EXPECT_EQ(browse::selectedItem(), platform::JsonValue::emptyObject());
    EXPECT_TRUE(browse::shownItems().empty());
    EXPECT_TRUE(browse::searchWords().empty());
    EXPECT_FALSE(browse::categoryFilterOn());
    EXPECT_EQ(browse::categoryIndex(), 0);
    // The initial size index is 0, an actual size and not "all sizes", which is why the fixture
    // assigns kAllSizesIndex after its own reset.
    EXPECT_EQ(browse::sizeIndex(), 0);
    EXPECT_EQ(browse::sortIndex(), 0);
    EXPECT_TRUE(browse::categoryKeys().empty());
    EXPECT_TRUE(browse::sizeKeys().empty());
    browse::updateShownItems();
    // The single call came from updateSearchWords before the reset; the rebuild just above adds
    // none.
    EXPECT_EQ(reloads, 1);  // the handler is gone
}

}  // namespace
