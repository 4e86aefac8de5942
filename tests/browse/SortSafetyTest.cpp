/*
 * Builds random catalogues full of missing, tied and odd prices and distances, and tries the three
 * sort orders on each. A comparator is first checked over every triple of items for the rules
 * std::sort and its kin depend on. The same tree then goes through the engine, whose shown list
 * must hold each item once, sorted by that comparator, with ties in document order and keyless
 * items last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BrowseTestSupport.h"
#include "browse/CatalogueQuery.h"
#include "browse/SortOrders.h"

namespace {

using platform::JsonValue;
using Order = std::function<bool(const JsonValue&, const JsonValue&)>;

// Prices and distances of every shape a document can hold, many of them tied.
std::string randomPrice(std::mt19937& random) {
    // Each shape is raw JSON text pasted in as the value, so \"5\" is a string, not a number.
    static const char* shapes[] = {"3",    "3.0",  "3.9",   "-3.5", "7",     "0",
                                   "-0.0", "1e30", "\"5\"", "true", "false", "null",
                                   "9223372036854775807", "18446744073709551615", "[1]"};
    return shapes[random() % std::size(shapes)];
}

std::string randomDistance(std::mt19937& random) {
    static const char* shapes[] = {"\"1.2 mi\"", "\"0.8 mi\"", "\"2 mi\"",   "\"1.2\"",  "\"nan mi\"",
                                   "\"inf mi\"", "\"-inf mi\"", "\"1.2mi\"", "\"\"",     "\"-0 mi\"",
                                   "\"0 mi\"",   "2",           "null",      "\"1e400\"", "\" 1 mi\""};
    return shapes[random() % std::size(shapes)];
}

// An item's item_id is its position in the closet, which lets the test read document order from
// the ids. About one item in eight lacks a price, and likewise a distance, so keyless items turn
// up too.
std::string randomCatalogue(std::mt19937& random, int items) {
    std::string json = R"([{"user_ID": 1, "closet": [)";
    for (int i = 0; i < items; ++i) {
        if (i > 0) json += ", ";
        json += R"({"item_id": )" + std::to_string(i);
        if (random() % 8 != 0) json += R"(, "price": )" + randomPrice(random);
        if (random() % 8 != 0) json += R"(, "distance": )" + randomDistance(random);
        json += "}";
    }
    return json + "]}]";
}

// Ties the index that selects an order in the engine to the comparator it must agree with and to a
// test for whether an item has a key in that order.
struct NamedOrder {
    int index;
    Order before;
    std::function<bool(const JsonValue&)> hasKey;
};

const NamedOrder kOrders[] = {
    {browse::kPriceLowToHigh, browse::priceLowToHigh,
     [](const JsonValue& item) { return browse::priceKey(item).has_value(); }},
    {browse::kPriceHighToLow, browse::priceHighToLow,
     [](const JsonValue& item) { return browse::priceKey(item).has_value(); }},
    {browse::kDistanceLowToHigh, browse::distanceLowToHigh,
     [](const JsonValue& item) { return browse::distanceKey(item).has_value(); }},
};

class SortSafety : public browsetest::BrowseTest {};

TEST_F(SortSafety, OrdersAreStrictWeakAndTheEngineSortsByThem) {
    // The fixed seed makes a failure repeatable: mt19937's sequence is set by the standard, and
    // the choices use % rather than a library distribution, whose results may differ between
    // implementations.
    std::mt19937 random(20240611);
    for (int round = 0; round < 20; ++round) {
        const JsonValue tree = browsetest::parsed(randomCatalogue(random, 30));
        std::vector<JsonValue> items;
        for (const JsonValue& item : (*tree.members().begin())["closet"].members()) items.push_back(item);

        for (const NamedOrder& order : kOrders) {
            SCOPED_TRACE("round " + std::to_string(round) + ", order " + std::to_string(order.index));
            const auto& lt = order.before;
            // Neither goes before the other: a tie, which need not mean equal values.
            auto equivalent = [&](const JsonValue& a, const JsonValue& b) { return !lt(a, b) && !lt(b, a); };
            for (const JsonValue& a : items) {
                ASSERT_FALSE(lt(a, a));
                for (const JsonValue& b : items) {
                    ASSERT_FALSE(lt(a, b) && lt(b, a));
                    for (const JsonValue& c : items) {
                        if (lt(a, b) && lt(b, c)) {
                            ASSERT_TRUE(lt(a, c));
                        }
                        // Ties must carry over as well. Comparing raw NaN would break this: it
                        // ties with both 1 and 2, yet 1 and 2 do not tie.
                        if (equivalent(a, b) && equivalent(b, c)) {
                            ASSERT_TRUE(equivalent(a, c));
                        }
                    }
                }
            }

            browse::catalogueTree() = tree;
            browse::sortIndex() = order.index;
            // The tree and the sort index must be set first, since the list is rebuilt from them
            // here.
            browse::updateShownItems();
            const browse::ShownItems& shown = browse::shownItems();

            // A permutation of the closet: every item_id exactly once.
            std::vector<long long> ids = browsetest::shownIds();
            // Sorting the ids drops the shown order, so a lost or repeated item shows up as a
            // difference from 0, 1, 2 and so on.
            std::sort(ids.begin(), ids.end());
            std::vector<long long> all(items.size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<long long>(i);
            ASSERT_EQ(ids, all);

            // Neighbours are enough, because the order was shown above to be transitive over these
            // items.
            for (std::size_t i = 1; i < shown.size(); ++i) {
                const JsonValue before = shown[i - 1];
                const JsonValue after = shown[i];
                ASSERT_FALSE(lt(after, before)) << "at " << i;
                // Ties, and the keyless items at the end, keep document order.
                if (equivalent(before, after)) {
                    ASSERT_LT(*before["item_id"].integerValue(), *after["item_id"].integerValue());
                }
                // No keyed item may directly follow a keyless one, so all the keyless items stand
                // together at the end.
                ASSERT_FALSE(!order.hasKey(before) && order.hasKey(after)) << "at " << i;
            }
        }
    }
}

}  // namespace
