/*
 * Builds a list of users and their clothes from a seed. A single Draw serves the whole call and
 * each random choice takes its next number, so adding, removing or moving one draw changes what is
 * generated after it. Users are filled in first, because the item loop deals items to them in turn
 * and copies their user_ID into owner and borrowed_by. A lent item ends up twice, in the owner's
 * closet and in the borrower's list, with equal fields.
 */
#include "model/SyntheticDocument.h"

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

namespace model {
namespace {

constexpr std::array<const char*, 16> kFirstNames = {
    "Maya", "Jonas", "Priya", "Theo", "Amara", "Lucas", "Noor", "Elena",
    "Kofi", "Hana", "Mateo", "Ines", "Ravi", "Zoe", "Oskar", "Leila"};
constexpr std::array<const char*, 12> kLastInitials = {"A.", "B.", "C.", "D.", "K.", "L.",
                                                       "M.", "N.", "P.", "R.", "S.", "W."};
constexpr std::array<const char*, 6> kCategories = {"shirt", "pant", "skirt", "shorts", "dress", "jacket"};
// Shares its index with kCategories and the rows of kPictures, so the three must keep the same
// order: index 1 is stored as "pant" but named "trousers".
constexpr std::array<const char*, 6> kCategoryNouns = {"shirt", "trousers", "skirt", "shorts", "dress", "jacket"};
constexpr std::array<const char*, 5> kSizes = {"XS", "S", "M", "L", "XL"};
constexpr std::array<const char*, 11> kColors = {"red", "orange", "yellow", "green", "blue", "purple",
                                                 "white", "black", "grey", "pink", "navy"};
// Pictures of the shipped asset catalogue, by category (kCategories' order), each named
// "<kind>_<colour>[_<detail>]": a generated item shows a picture of its kind, of its colour
// where the catalogue has one.
constexpr std::array<std::array<const char*, 10>, 6> kPictures = {{
    {"shirt_blue", "shirt_green_striped", "shirt_navy_striped", "shirt_orange", "shirt_pink",
     "shirt_red_plaid", "shirt_white", "tee_orange", "tee_purple_graphic", "tee_yellow_striped"},
    {"pant_black", "pant_black_denim", "pant_blue_denim", "pant_green", "pant_grey", "pant_navy_wide",
     "pant_yellow_corduroy"},
    {"skirt_black_mini", "skirt_blue_denim", "skirt_green_satin", "skirt_grey_plaid", "skirt_navy_midi",
     "skirt_pink_pleated"},
    {"shorts_black_cargo", "shorts_blue_denim", "shorts_orange", "shorts_pink", "shorts_purple_velvet",
     "shorts_red", "shorts_white"},
    {"dress_black_slip", "dress_blue_dots", "dress_green_maxi", "dress_pink_midi", "dress_purple_wrap",
     "dress_red_midi", "dress_white_lace", "dress_yellow_sundress"},
    {"jacket_black_leather", "jacket_blue_denim", "jacket_green_utility", "jacket_grey_coat",
     "jacket_navy_bomber", "jacket_red_puffer", "jacket_white_cropped", "jacket_yellow_rain"},
}};
constexpr std::array<const char*, 9> kProfilePictures = {"profile_bea",  "profile_idris", "profile_jonah",
                                                         "profile_maya", "profile_noor",  "profile_orla",
                                                         "profile_priya", "profile_tamsin", "profile_wren"};
constexpr std::array<const char*, 10> kStyles = {"Linen", "Vintage", "Cotton", "Wool", "Denim",
                                                 "Silk", "Striped", "Floral", "Cropped", "Classic"};

// The generator's own draws (mt19937_64 is fully specified), so a seed means the same
// document with every standard library.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : engine_(seed) {}
    // A plain remainder, because the algorithm of std::uniform_int_distribution differs between
    // libraries. A bound of 0 gives 0 without dividing by it and without using up a number.
    std::uint64_t below(std::uint64_t bound) { return bound == 0 ? 0 : engine_() % bound; }
    template <typename Array>
    const char* pick(const Array& choices) { return choices[below(choices.size())]; }

private:
    std::mt19937_64 engine_;
};

std::string distanceText(Draw& draw) {
    char buffer[16];
    // The draw is 0 to 98, so the text runs from "0.1 mi" to "9.9 mi"; a draw of 7 gives "0.8 mi".
    std::snprintf(buffer, sizeof buffer, "%.1f mi", 0.1 + double(draw.below(99)) / 10.0);
    return buffer;
}

// The colour word of a picture name: what follows the first '_', up to the next.
std::string_view pictureColor(std::string_view picture) {
    // For "shirt_navy_striped" start is 6 and the next '_' is at 10, which leaves "navy". In
    // "shirt_blue" there is no second '_', so the length is huge and substr cuts it at the end of
    // the name.
    const std::size_t start = picture.find('_') + 1;
    return picture.substr(start, picture.find('_', start) - start);
}

// A picture of the category, of `color` when there is one, else any of the category's; `draw`
// picks among them.
const char* pictureFor(std::uint64_t category, std::string_view color, std::uint64_t draw) {
    // As wide as a row of kPictures, so it has room even if every picture of the category matches.
    std::array<const char*, 10> matching{};
    std::size_t count = 0;
    std::size_t all = 0;
    for (const char* picture : kPictures[category]) {
        // Rows with fewer than ten pictures are filled up with null pointers, so the first null
        // ends the row.
        if (picture == nullptr) break;
        ++all;
        if (pictureColor(picture) == color) matching[count++] = picture;
    }
    // Orange shirts match "shirt_orange" and "tee_orange", so a draw of 3 takes index 1, the tee.
    // No row is empty, so the fallback never divides by zero.
    return count > 0 ? matching[draw % count] : kPictures[category][draw % all];
}

// The users after the first get 1001, 1002 and so on, which cannot collide with 123.
std::int64_t userIdAt(std::uint64_t index) { return index == 0 ? 123 : 1000 + std::int64_t(index); }

}  // namespace

std::vector<a_User> makeSyntheticUsers(const SyntheticOptions& options) {
    Draw draw(options.seed);
    // At least one user, since the item loop takes remainders by this count.
    const std::uint64_t userCount = options.users == 0 ? 1 : options.users;
    std::vector<a_User> users(userCount);
    for (std::uint64_t u = 0; u < userCount; ++u) {
        a_User& user = users[u];
        user.user_ID = userIdAt(u);
        user.profPic = kProfilePictures[u % kProfilePictures.size()];
        user.owner = std::string(draw.pick(kFirstNames)) + " " + draw.pick(kLastInitials);
        user.distance = distanceText(draw);
        // Dealing in turn gives a closet at most this many items: 50 items over 8 users make
        // closets of 6 or 7.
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
        item.image = pictureFor(category, item.color, draw.below(4));
        item.size = draw.pick(kSizes);
        // Drawn in whole cents, 100 to 2499, for prices from 1.00 to 24.99.
        item.price = double(100 + draw.below(2400)) / 100.0;
        item.category = kCategories[category];
        item.distance = distanceText(draw);
        // A lone user has nobody to lend to; testing that first also skips the draw.
        if (userCount > 1 && draw.below(7) == 0) {
            // The step from the owner is 1 to userCount - 1, so it never comes back round to the
            // owner: with 8 users, owner 6 and a draw of 3 give borrower 2.
            const std::uint64_t borrower = (ownerIndex + 1 + draw.below(userCount - 1)) % userCount;
            item.borrowed = true;
            item.borrowed_by = users[borrower].user_ID;
            // Copied once the loan fields are set, so both lists agree, and before the item is
            // moved into the closet below.
            users[borrower].borrowed.push_back(item);
        }
        users[ownerIndex].closet.push_back(std::move(item));
    }
    return users;
}

}  // namespace model
