#include "model/SyntheticDocument.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace model {
namespace {

constexpr std::array<const char*, 16> kFirstNames = {
    "Maya", "Jonas", "Priya", "Theo", "Amara", "Lucas", "Noor", "Elena",
    "Kofi", "Hana", "Mateo", "Ines", "Ravi", "Zoe", "Oskar", "Leila"};
constexpr std::array<const char*, 12> kLastInitials = {"A.", "B.", "C.", "D.", "K.", "L.",
                                                       "M.", "N.", "P.", "R.", "S.", "W."};
constexpr std::array<const char*, 6> kCategories = {"shirt", "pant", "skirt", "shorts", "dress", "jacket"};
constexpr std::array<const char*, 6> kCategoryNouns = {"shirt", "trousers", "skirt", "shorts", "dress", "jacket"};
constexpr std::array<const char*, 5> kSizes = {"XS", "S", "M", "L", "XL"};
constexpr std::array<const char*, 11> kColors = {"red", "orange", "yellow", "green", "blue", "purple",
                                                 "white", "black", "grey", "pink", "navy"};
constexpr std::array<const char*, 10> kStyles = {"Linen", "Vintage", "Cotton", "Wool", "Denim",
                                                 "Silk", "Striped", "Floral", "Cropped", "Classic"};

// The generator's own draws (mt19937_64 is fully specified), so a seed means the same
// document with every standard library.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : engine_(seed) {}
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : engine_() % bound; }
    template <typename Array>
    const char* pick(const Array& choices) { return choices[below(choices.size())]; }

private:
    std::mt19937_64 engine_;
};

std::string distanceText(Draw& draw) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f mi", 0.1 + double(draw.below(99)) / 10.0);
    return buffer;
}

std::int64_t userIdAt(std::uint64_t index) { return index == 0 ? 123 : 1000 + std::int64_t(index); }

}  // namespace

std::vector<a_User> makeSyntheticUsers(const SyntheticOptions& options) {
    Draw draw(options.seed);
    const std::uint64_t userCount = options.users == 0 ? 1 : options.users;
    std::vector<a_User> users(userCount);
    for (std::uint64_t u = 0; u < userCount; ++u) {
        a_User& user = users[u];
        user.user_ID = userIdAt(u);
        user.profPic = "profile" + std::to_string(u % 8 + 1);
        user.owner = std::string(draw.pick(kFirstNames)) + " " + draw.pick(kLastInitials);
        user.distance = distanceText(draw);
        user.closet.reserve(options.items / userCount + 1);
    }
    for (std::uint64_t i = 0; i < options.items; ++i) {
        const std::uint64_t ownerIndex = i % userCount;
        const std::uint64_t category = draw.below(kCategories.size());
        Item item;
        item.item_id = std::int64_t(i) + 1;
        item.color = draw.pick(kColors);
        item.name = std::string(draw.pick(kStyles)) + " " + item.color + " " + kCategoryNouns[category];
        item.owner = users[ownerIndex].user_ID;
        item.image = std::string(kCategories[category]) + std::to_string(draw.below(4) + 1);
        item.size = draw.pick(kSizes);
        item.price = double(100 + draw.below(2400)) / 100.0;
        item.category = kCategories[category];
        item.distance = distanceText(draw);
        if (userCount > 1 && draw.below(7) == 0) {
            const std::uint64_t borrower = (ownerIndex + 1 + draw.below(userCount - 1)) % userCount;
            item.borrowed = true;
            item.borrowed_by = users[borrower].user_ID;
            users[borrower].borrowed.push_back(item);
        }
        users[ownerIndex].closet.push_back(std::move(item));
    }
    return users;
}

}  // namespace model
