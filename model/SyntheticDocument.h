#pragma once

#include <cstdint>
#include <vector>

#include "model/Records.h"

namespace model {

struct SyntheticOptions {
    std::uint64_t items = 48;  // closet items over all users
    std::uint64_t users = 8;   // at least 1; the first is the signed-in user 123
    std::uint64_t seed = 1;
};

// A made-up but plausible user document: names, categories ("shirt", "pant", "skirt",
// "shorts", "dress", "jacket"), sizes XS..XL, colours, distances like "0.8 mi", prices with
// cents, pictures of the shipped asset catalogue (of the item's colour where there is one). About
// one item in seven is lent out; its borrower's "borrowed" list holds a copy.
// The same options always give the same users.
std::vector<a_User> makeSyntheticUsers(const SyntheticOptions& options);

}  // namespace model
