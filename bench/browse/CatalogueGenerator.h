#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace browsebench {

// One generated closet item, as the peers store it.
struct GeneratedItem {
    std::int64_t itemId;
    std::int64_t owner;
    std::string name;
    std::string category;
    std::string size;
    std::string color;  // the name's colour word, lower-cased
    std::int64_t price;
    double distance;
    bool borrowedByCurrentUser;  // an equal copy sits in user 123's "borrowed" list
};

struct GeneratedCatalogue {
    std::string json;
    std::vector<GeneratedItem> items;  // document order
};

inline constexpr std::int64_t kCurrentUser = 123;

// A user document of `itemCount` closet items spread over users of 100 items each; user 123
// owns the first user's closet and has borrowed copies of every 50th item. The same count
// always gives the same document.
GeneratedCatalogue generateCatalogue(std::size_t itemCount);

// The lower-cased words of a generated name (generated names are plain ASCII).
std::vector<std::string> nameWords(std::string_view name);

}  // namespace browsebench
