/*
 * Builds the items as structs first, then writes the JSON from those same structs, so peers that
 * read either form work on equal data. Every random value comes from one sequence seeded with the
 * item count, so adding, removing or reordering a draw changes the values that follow it. Strings
 * go into the JSON unescaped, which holds because the word tables contain no quotes or
 * backslashes.
 */
#include "CatalogueGenerator.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace browsebench {
namespace {

// A small deterministic generator (the numbers only need to look varied).
class Sequence {
public:
    explicit Sequence(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // Unsigned overflow wraps, giving arithmetic modulo 2^64. The low bits of such a sequence
        // repeat after short periods, so the shift drops them and leaves 31 bits.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return state_ >> 33;
    }
    // n must not be zero; the result lies in 0 to n - 1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 12> kColours = {"Red",   "blue",  "Green", "black", "white", "grey",
                                                       "navy",  "pink",  "Olive", "tan",   "brown", "yellow"};
constexpr std::array<std::string_view, 10> kMaterials = {"linen", "cotton", "wool",  "silk",  "denim",
                                                         "Velvet", "satin", "tweed", "jersey", "knit"};
constexpr std::array<std::string_view, 5> kCategories = {"shirt", "pant", "skirt", "shorts", "dress"};
// Parallel to kCategories: one index picks both, so the entries must stay in step. They differ at
// index 1, where the category is "pant" and the name says "pants".
constexpr std::array<std::string_view, 5> kNouns = {"shirt", "pants", "skirt", "shorts", "dress"};
constexpr std::array<std::string_view, 5> kSizes = {"XS", "S", "M", "L", "XL"};

void appendItem(std::string& json, const GeneratedItem& item, std::string_view image) {
    char distance[32];
    // Distances are whole tenths, so one decimal loses nothing: a draw of 137 becomes 13.7 and
    // prints as "13.7 mi".
    std::snprintf(distance, sizeof distance, "%.1f mi", item.distance);
    json += "{\"item_id\":" + std::to_string(item.itemId) + ",\"name\":\"" + item.name +
            "\",\"owner\":" + std::to_string(item.owner) +
            ",\"borrowed\":false,\"borrowed_by\":0,\"image\":\"" + std::string(image) +
            "\",\"color\":\"" + item.color + "\",\"size\":\"" + item.size + "\",\"price\":" +
            std::to_string(item.price) + ",\"category\":\"" + item.category +
            "\",\"distance\":\"" + distance + "\"}";
}

}  // namespace

GeneratedCatalogue generateCatalogue(std::size_t itemCount) {
    constexpr std::size_t kPerUser = 100;
    Sequence random(itemCount);
    GeneratedCatalogue catalogue;
    catalogue.items.reserve(itemCount);
    for (std::size_t i = 0; i < itemCount; ++i) {
        GeneratedItem item;
        item.itemId = static_cast<std::int64_t>(i + 1);
        std::size_t user = i / kPerUser;
        // Item index 250 falls in block 2 and gets owner 1002; these ids start at 1001, so none
        // collides with kCurrentUser.
        item.owner = user == 0 ? kCurrentUser : static_cast<std::int64_t>(1000 + user);
        std::size_t kind = random.below(kCategories.size());
        const std::string_view colour = kColours[random.below(kColours.size())];
        for (char c : colour) item.color += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        item.name = std::string(colour) + " " +
                    std::string(kMaterials[random.below(kMaterials.size())]) + " " +
                    std::string(kNouns[kind]);
        item.category = std::string(kCategories[kind]);
        item.size = std::string(kSizes[random.below(kSizes.size())]);
        item.price = static_cast<std::int64_t>(1 + random.below(60));
        item.distance = static_cast<double>(random.below(250)) / 10.0;
        // The first match is index 107, since index 7 and 57 belong to the current user.
        item.borrowedByCurrentUser = user != 0 && i % 50 == 7;
        catalogue.items.push_back(std::move(item));
    }

    std::string& json = catalogue.json;
    json.reserve(itemCount * 190 + 1024);
    json += "[";
    for (std::size_t first = 0; first < itemCount; first += kPerUser) {
        const std::int64_t owner = catalogue.items[first].owner;
        if (first > 0) json += ",";
        json += "{\"user_ID\":" + std::to_string(owner) +
                ",\"profPic\":\"pic\",\"owner\":\"Someone\",\"distance\":\"1.2 mi\",\"borrowed\":[";
        // True for the first block alone, so the scan over all items runs once. The copies
        // therefore precede their originals in the document.
        if (owner == kCurrentUser) {
            bool comma = false;
            for (const GeneratedItem& item : catalogue.items) {
                if (!item.borrowedByCurrentUser) continue;
                if (comma) json += ",";
                appendItem(json, item, "img");
                comma = true;
            }
        }
        json += "],\"closet\":[";
        // The last closet may be short: 250 items give closets of 100, 100 and 50.
        for (std::size_t i = first; i < std::min(itemCount, first + kPerUser); ++i) {
            if (i > first) json += ",";
            appendItem(json, catalogue.items[i], "img");
        }
        json += "]}";
    }
    json += "]";
    return catalogue;
}

std::vector<std::string> nameWords(std::string_view name) {
    // Starts with one empty word so that back() is valid; an empty name thus returns one empty
    // word, and doubled spaces also yield one.
    std::vector<std::string> words(1);
    for (char c : name) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return words;
}

}  // namespace browsebench
