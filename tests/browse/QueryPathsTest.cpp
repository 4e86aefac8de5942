// The rebuild takes different paths by the size of what it handles (one search word's items
// or several merged; a few listed items sorted as they are, or many picked out of a whole
// sort order; a shown list that shrinks or grows). Whatever the path, the list must be the
// one a plain walk over the tree gives, value for value from the current tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "BrowseTestSupport.h"
#include "browse/CatalogueQuery.h"
#include "browse/PreparedCatalogue.h"
#include "browse/QueryIndex.h"
#include "browse/SortOrders.h"
#include "browse/TextMatching.h"

namespace {

using platform::JsonValue;

// About 3,000 items over 30 users (user 123 among them, with borrowed copies), with tied,
// missing and odd keys, names with repeated, empty and capitalised words, and three rare words.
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
            std::string item = R"({"item_id": )" + std::to_string(itemId++);
            if (random() % 20 != 0) {
                std::string name = pick({"Red", "red", "blue", "Blue", "green", "black", "RED"}) + " " +
                                   pick({"shirt", "dress", "coat", "red", "hat"});
                if (random() % 90 == 0) name += " zircon";
                if (random() % 70 == 0) name += " quartz";
                if (random() % 400 == 0) name += " opal";
                if (random() % 40 == 0) name += "  red";
                item += R"(, "name": ")" + name + "\"";
            }
            if (random() % 10 != 0) {
                item += R"(, "price": )" + pick({"1", "2", "2.0", "3.5", "-0.0", "0", "-4", "60", "1e300", "\"7\""});
            }
            if (random() % 10 != 0) {
                item += R"(, "distance": )" + pick({"\"1.2 mi\"", "\"0.8 mi\"", "\"2 mi\"", "\"nan mi\"",
                                                     "\"-inf mi\"", "\"-0 mi\"", "\"x\"", "3"});
            }
            item += R"(, "category": )" + pick({"\"shirt\"", "\"dress\"", "\"pant\"", "\"Shirt\"", "4"});
            item += R"(, "size": )" + pick({"\"M\"", "\"S\"", "\"XL\"", "null"});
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

bool nameHasWord(const JsonValue& item, const std::vector<std::string>& words) {
    auto name = item["name"].textValue();
    if (!name) return false;
    const std::string lowered = browse::lowerCased(*name);
    for (std::string_view nameWord : browse::wordsAtSpaces(lowered)) {
        for (const std::string& word : words) {
            if (browse::canonicalForm(nameWord) == browse::canonicalForm(word)) return true;
        }
    }
    return false;
}

bool textIs(const JsonValue& value, const std::vector<std::string>& keys, int index) {
    auto text = value.textValue();
    return text && index >= 0 && static_cast<std::size_t>(index) < keys.size() &&
           browse::canonicalForm(*text) == browse::canonicalForm(keys[static_cast<std::size_t>(index)]);
}

// Other users' items that equal no borrowed copy of the current user's, in document order:
// the same for every query on one tree.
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

// The query as its rules read: each of those items in turn, then a stable sort.
std::vector<JsonValue> plainWalk(const std::vector<JsonValue>& items) {
    const std::vector<std::string>& words = browse::searchWords();
    const bool searching = !words.empty() && !words.front().empty();
    std::vector<JsonValue> listed;
    for (const JsonValue& item : items) {
        if (searching && !nameHasWord(item, words)) continue;
        if (browse::categoryFilterOn() && !textIs(item["category"], browse::categoryKeys(), browse::categoryIndex())) {
            continue;
        }
        if (browse::sizeIndex() != browse::kAllSizesIndex &&
            !textIs(item["size"], browse::sizeKeys(), browse::sizeIndex())) {
            continue;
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

struct Inputs {
    const char* search;
    int category;  // kAllCategoriesIndex: off
    int size;
};

// From the whole catalogue to a handful and back: one search word with many items or few,
// several words with many or few (and a repeated one), words no name has, and filters.
const Inputs kInputs[] = {
    {"", 5, 5},           {"red", 5, 5},         {"zircon", 5, 5},    {"red blue", 5, 5},
    {"zircon opal", 5, 5}, {"red red zircon", 5, 5}, {"nothing", 5, 5}, {"nothing zircon", 5, 5},
    {"", 0, 5},           {"", 0, 2},            {"blue", 4, 1},      {"", 5, 4},
    {"hat coat", 5, 2},   {"", 5, 5},            {" red", 5, 5},      {"quartz zircon", 0, 5},
};

class QueryPaths : public browsetest::BrowseTest {};

TEST_F(QueryPaths, EveryPathListsWhatAPlainWalkLists) {
    const JsonValue first = browsetest::parsed(generatedCatalogue(1));
    const JsonValue second = browsetest::parsed(generatedCatalogue(2));
    // The same text parsed again: equal values of another document, which the list must not
    // keep in place of the current tree's own.
    const JsonValue firstAgain = browsetest::parsed(generatedCatalogue(1));
    model::currentUser().user_ID = 123;
    std::size_t longest = 0;
    std::size_t shortest = 1u << 20;
    for (const JsonValue* tree : {&first, &second, &firstAgain}) {
        browse::catalogueTree() = *tree;
        const std::vector<JsonValue> items = othersItems(*tree, 123);
        for (int sort : {0, 2, 1, 3}) {  // price up, distance up, price down, none
            browse::sortIndex() = sort;
            for (const Inputs& inputs : kInputs) {
                SCOPED_TRACE(std::string("sort ") + std::to_string(sort) + ", search \"" + inputs.search +
                             "\", category " + std::to_string(inputs.category) + ", size " +
                             std::to_string(inputs.size));
                browse::categoryFilterOn() = inputs.category != browse::kAllCategoriesIndex;
                browse::categoryIndex() = inputs.category;
                browse::sizeIndex() = inputs.size;
                browse::updateSearchWords(inputs.search);
                const std::vector<JsonValue> expected = plainWalk(items);
                const browse::ShownItems& shown = browse::shownItems();
                ASSERT_EQ(shown.size(), expected.size());
                for (std::size_t k = 0; k < shown.size(); ++k) {
                    ASSERT_TRUE(shown[k].sharesNodeWith(expected[k])) << "at " << k;
                }
                longest = std::max(longest, shown.size());
                shortest = std::min(shortest, shown.size());
            }
        }
    }
    // The inputs reach both ends: nearly the whole catalogue, and a handful.
    EXPECT_GT(longest, 2500u);
    EXPECT_LT(shortest, 40u);
}

// A catalogue whose items are changed in place (as a save that re-encodes some users does)
// answers from lookups built afresh once they are forgotten.
TEST_F(QueryPaths, ForgottenLookupsFollowItemsChangedInPlace) {
    const JsonValue tree = browsetest::parsed(R"([{"closet": [
        {"name": "red hat", "price": 2}, {"name": "blue hat", "price": 1}, {"name": "red coat"}]}])");
    browse::PreparedCatalogue prepared = browse::prepareCatalogue(tree);
    auto itemsWith = [&](const char* word) {
        std::span<const std::uint32_t> items = browse::itemsWithWord(prepared, prepared.words.find(word));
        return std::vector<std::uint32_t>(items.begin(), items.end());
    };
    EXPECT_EQ(itemsWith("red"), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(browse::itemsInOrder(prepared, browse::kPriceHighToLow), (std::vector<std::uint32_t>{0, 1, 2}));

    // Item 1 becomes "red hat" at 3: same shape, new word numbers and key.
    prepared.nameWords[prepared.nameWordStart[1]] = prepared.words.find("red");
    prepared.price[1] = 3;
    browse::forgetQueryIndex(prepared);
    EXPECT_EQ(itemsWith("red"), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_TRUE(itemsWith("blue").empty());
    EXPECT_EQ(browse::itemsInOrder(prepared, browse::kPriceHighToLow), (std::vector<std::uint32_t>{1, 0, 2}));
}

}  // namespace
