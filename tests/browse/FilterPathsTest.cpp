// The filters sheet's narrowings (colours, a highest price, a largest distance, the saved
// items) combined with the search, category, size and every order. Whichever index answers
// (a ceiling's prefix of a sort order, the items by id, a whole walk), the list must be the
// one a plain walk over the tree gives, value for value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BrowseTestSupport.h"
#include "browse/CatalogueQuery.h"
#include "browse/PreparedCatalogue.h"
#include "browse/SortOrders.h"
#include "browse/TextMatching.h"

namespace {

using platform::JsonValue;

// About 3,000 items over 30 users (user 123 among them, with borrowed copies): colours with
// odd ones (capitalised, a number, missing), prices and distances tied, missing and odd, and
// item ids missing, repeated and fractional.
std::string generatedCatalogue(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](std::initializer_list<const char*> choices) {
        return std::string(choices.begin()[random() % choices.size()]);
    };
    std::string borrowed;
    std::string json = "[";
    int itemId = 0;
    for (int user = 0; user < 30; ++user) {
        const int userId = user == 3 ? 123 : 1000 + user;
        json += (user ? ",{" : "{") + std::string(R"("user_ID": )") + std::to_string(userId) + R"(, "closet": [)";
        for (int k = 0; k < 100; ++k) {
            std::string item = "{";
            const unsigned idKind = random() % 40;
            if (idKind == 0) {
                item += R"("item_id": 7, )";  // repeated across the catalogue
            } else if (idKind == 1) {
                item += R"("item_id": "8", )";  // a text: no id
            } else if (idKind != 2) {
                item += R"("item_id": )" + std::to_string(itemId) + ", ";
            }
            ++itemId;
            item += R"("name": ")" + pick({"Red", "blue", "green"}) + " " + pick({"shirt", "dress", "coat"}) + "\"";
            if (random() % 12 != 0) {
                item += R"(, "color": )" + pick({"\"red\"", "\"blue\"", "\"green\"", "\"black\"", "\"Red\"",
                                                  "\"navy\"", "\"mixed\"", "3"});
            }
            // Negative prices and distances under 0.5 mi are rare: a ceiling below the rest names
            // a few items, of several keys, from an index.
            if (random() % 300 == 0) {
                item += R"(, "price": )" + pick({"-4", "-3", "-3.5"});
            } else if (random() % 10 != 0) {
                item += R"(, "price": )" + pick({"1", "2", "2.0", "3.5", "-0.0", "0", "5", "10", "10.5",
                                                  "60", "1e300", "\"7\""});
            }
            if (random() % 300 == 0) {
                item += R"(, "distance": )" + pick({"\"0.3 mi\"", "\"0.1 mi\"", "\"-0 mi\""});
            } else if (random() % 10 != 0) {
                item += R"(, "distance": )" + pick({"\"1 mi\"", "\"1.0 mi\"", "\"1.2 mi\"", "\"2 mi\"",
                                                     "\"4.9 mi\"", "\"5.1 mi\"", "\"nan mi\"", "\"inf mi\"",
                                                     "\"x\"", "3"});
            }
            item += R"(, "category": )" + pick({"\"shirt\"", "\"dress\"", "\"pant\""});
            item += R"(, "size": )" + pick({"\"M\"", "\"S\"", "\"XL\""});
            item += "}";
            json += (k ? "," : "") + item;
            if (random() % 100 == 0) borrowed += (borrowed.empty() ? "" : ",") + item;
        }
        json += "]";
        if (userId == 123) json += R"(, "borrowed": [)" + borrowed + "]";
        json += "}";
    }
    return json + "]";
}

bool canonicalTextIn(std::string_view text, const std::vector<std::string>& texts) {
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& wanted) {
        return browse::canonicalForm(text) == browse::canonicalForm(wanted);
    });
}

bool canonicalIn(const JsonValue& value, const std::vector<std::string>& texts) {
    const auto text = value.textValue();
    if (!text) return false;
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& wanted) {
        return browse::canonicalForm(*text) == browse::canonicalForm(wanted);
    });
}

bool nameHasWord(const JsonValue& item, const std::vector<std::string>& words) {
    const auto name = item["name"].textValue();
    if (!name) return false;
    const std::string lowered = browse::lowerCased(*name);
    for (std::string_view nameWord : browse::wordsAtSpaces(lowered)) {
        if (canonicalTextIn(nameWord, words)) return true;
    }
    return false;
}

// Other users' items that equal no borrowed copy of the current user's, in document order.
std::vector<JsonValue> othersItems(const JsonValue& tree, std::int64_t currentID) {
    JsonValue entry;
    for (JsonValue user : tree.members()) {
        if (user["user_ID"].integerValue() == currentID) entry = user;
    }
    std::vector<JsonValue> items;
    for (JsonValue user : tree.members()) {
        if (user["user_ID"].integerValue() == currentID) continue;
        for (JsonValue item : user["closet"].members()) {
            bool borrowed = false;
            for (JsonValue copy : entry["borrowed"].members()) borrowed = borrowed || copy == item;
            if (!borrowed) items.push_back(item);
        }
    }
    return items;
}

// Every narrowing as its rule reads, then a stable sort.
std::vector<JsonValue> plainWalk(const std::vector<JsonValue>& items) {
    const std::vector<std::string>& words = browse::searchWords();
    const bool searching = !words.empty() && !words.front().empty();
    std::vector<JsonValue> listed;
    for (const JsonValue& item : items) {
        if (searching && !nameHasWord(item, words)) continue;
        if (browse::categoryFilterOn() &&
            !canonicalIn(item["category"], {browse::categoryKeys()[static_cast<std::size_t>(browse::categoryIndex())]})) {
            continue;
        }
        if (browse::sizeIndex() != browse::kAllSizesIndex &&
            !canonicalIn(item["size"], {browse::sizeKeys()[static_cast<std::size_t>(browse::sizeIndex())]})) {
            continue;
        }
        if (!browse::colorFilter().empty() && !canonicalIn(item["color"], browse::colorFilter())) continue;
        if (browse::maxPriceFilter()) {
            const std::optional<double> price = browse::priceKey(item);
            if (!price || !(*price <= *browse::maxPriceFilter())) continue;
        }
        if (browse::maxDistanceFilter()) {
            const std::optional<double> distance = browse::distanceKey(item);
            if (!distance || !(*distance <= *browse::maxDistanceFilter())) continue;
        }
        if (browse::savedOnlyFilter()) {
            const std::optional<std::int64_t> id = item["item_id"].integerValue();
            const auto& saved = browse::savedItemIDs();
            if (!id || std::find(saved.begin(), saved.end(), *id) == saved.end()) continue;
        }
        listed.push_back(item);
    }
    auto sortBy = [&](bool (*before)(const JsonValue&, const JsonValue&)) {
        std::stable_sort(listed.begin(), listed.end(), before);
    };
    switch (browse::sortIndex()) {
        case browse::kPriceLowToHigh: sortBy(browse::priceLowToHigh); break;
        case browse::kPriceHighToLow: sortBy(browse::priceHighToLow); break;
        case browse::kDistanceLowToHigh: sortBy(browse::distanceLowToHigh); break;
        default: break;
    }
    return listed;
}

struct Filters {
    const char* search;
    int category;  // kAllCategoriesIndex: off
    int size;      // kAllSizesIndex: off
    std::vector<std::string> colors;
    std::optional<double> maxPrice;
    std::optional<double> maxDistance;
    std::optional<std::vector<std::int64_t>> saved;  // the saved-only filter with these ids
};

const double kInf = std::numeric_limits<double>::infinity();

// Ceilings that let through nearly everything, a handful (an index's short prefix) or none,
// on their own and with every other input; colours several at once, in other cases, unknown.
const std::vector<Filters> kFilters = {
    {"", 5, 5, {}, {}, {}, {}},
    {"", 5, 5, {"red"}, {}, {}, {}},
    {"", 5, 5, {"red", "navy", "Red"}, {}, {}, {}},
    {"", 5, 5, {"purple"}, {}, {}, {}},
    {"", 5, 5, {}, 10, {}, {}},
    {"", 5, 5, {}, -1, {}, {}},        // the negative prices: a short prefix of the price order
    {"", 5, 5, {}, -5, {}, {}},        // nothing
    {"", 5, 5, {}, 0, {}, {}},         // 0 and -0.0 alike
    {"", 5, 5, {}, kInf, {}, {}},      // every priced item, 1e300 included
    {"", 5, 5, {}, {}, 1, {}},         // "1 mi" and "1.0 mi" are within 1 mi
    {"", 5, 5, {}, {}, 0.3, {}},       // a short prefix of the distance order
    {"", 5, 5, {}, {}, 5, {}},
    {"", 5, 5, {}, {}, kInf, {}},      // "inf mi" is within any distance; "nan mi" never is
    {"", 5, 5, {}, -1, 0.3, {}},       // both ceilings: the fewer answer
    {"red", 5, 5, {"blue"}, 10, 5, {}},
    {"shirt coat", 0, 5, {"green", "black"}, 60, {}, {}},
    {"", 4, 1, {"red"}, {}, 2, {}},
    {"", 5, 0, {}, 3.5, 1.2, {}},
    {"", 5, 5, {}, {}, {}, std::vector<std::int64_t>{}},            // saved, none saved
    {"", 5, 5, {}, {}, {}, std::vector<std::int64_t>{7, 12, 12, 99999, 2500}},
    {"blue", 5, 5, {"red", "blue"}, 10, 5, std::vector<std::int64_t>{7, 40, 41, 42, 43, 2000, 2001}},
    {" red", 5, 5, {"mixed"}, {}, {}, {}},  // a leading space: no search
};

class FilterPaths : public browsetest::BrowseTest {};

TEST_F(FilterPaths, EveryCombinationListsWhatAPlainWalkLists) {
    model::currentUser().user_ID = 123;
    std::size_t longest = 0;
    std::size_t shortest = 1u << 20;
    for (unsigned seed : {1u, 2u}) {
        const JsonValue tree = browsetest::parsed(generatedCatalogue(seed));
        browse::catalogueTree() = tree;
        const std::vector<JsonValue> items = othersItems(tree, 123);
        for (int sort : {0, 1, 2, 3}) {  // price up, price down, distance up, none
            browse::sortIndex() = sort;
            for (std::size_t f = 0; f < kFilters.size(); ++f) {
                const Filters& filters = kFilters[f];
                SCOPED_TRACE("seed " + std::to_string(seed) + ", sort " + std::to_string(sort) + ", filters row " +
                             std::to_string(f));
                browse::categoryFilterOn() = filters.category != browse::kAllCategoriesIndex;
                browse::categoryIndex() = filters.category;
                browse::sizeIndex() = filters.size;
                browse::colorFilter() = filters.colors;
                browse::maxPriceFilter() = filters.maxPrice;
                browse::maxDistanceFilter() = filters.maxDistance;
                browse::savedOnlyFilter() = filters.saved.has_value();
                browse::savedItemIDs() = filters.saved.value_or(std::vector<std::int64_t>{});
                browse::updateSearchWords(filters.search);
                const std::vector<JsonValue> expected = plainWalk(items);
                const browse::ShownItems& shown = browse::shownItems();
                ASSERT_EQ(shown.size(), expected.size());
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    ASSERT_TRUE(shown[k].sharesNodeWith(expected[k])) << "at " << k;
                }
                if (f > 0) longest = std::max(longest, shown.size());
                if (!expected.empty()) shortest = std::min(shortest, shown.size());
            }
        }
    }
    // The filters reach both ends: most of the catalogue, and a handful.
    EXPECT_GT(longest, 1500u);
    EXPECT_LT(shortest, 20u);
}

// Without any filter set the list is the one it always was: the filters only narrow.
TEST_F(FilterPaths, FiltersThatAreNotSetChangeNothingAndTheOfferedColoursAreTheOthers) {
    const JsonValue tree = browsetest::parsed(R"([
      {"user_ID": 123, "closet": [{"item_id": 1, "color": "teal", "price": 1}]},
      {"user_ID": 7, "closet": [
        {"item_id": 2, "color": "red", "price": 3, "distance": "2 mi"},
        {"item_id": 3, "color": "blue", "price": 2},
        {"item_id": 4, "price": 1, "distance": "0.5 mi"},
        {"item_id": 5, "color": "red", "distance": "9 mi"}]}
    ])");
    model::currentUser().user_ID = 123;
    browse::catalogueTree() = tree;
    browse::updateShownItems();
    EXPECT_EQ(browsetest::shownIds(), (std::vector<long long>{4, 3, 2, 5}));
    EXPECT_EQ(browse::offeredColors(), (std::vector<std::string>{"blue", "red"}));

    struct Case {
        const char* what;
        std::vector<std::string> colors;
        std::optional<double> maxPrice, maxDistance;
        std::vector<long long> shown;
    } cases[] = {
        {"red", {"red"}, {}, {}, {2, 5}},
        {"no price left out only with a price ceiling", {}, 3, {}, {4, 3, 2}},
        {"no distance left out only with a distance ceiling", {}, {}, 2, {4, 2}},
        {"all at once", {"red", "blue"}, 2.5, {}, {3}},
    };
    for (const Case& c : cases) {
        browse::colorFilter() = c.colors;
        browse::maxPriceFilter() = c.maxPrice;
        browse::maxDistanceFilter() = c.maxDistance;
        browse::updateShownItems();
        EXPECT_EQ(browsetest::shownIds(), c.shown) << c.what;
    }
}

}  // namespace
