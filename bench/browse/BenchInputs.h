#pragma once

// What every program of browse_bench shares: the generated catalogues and the query inputs.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "CatalogueGenerator.h"
#include "platform/json/JsonValue.h"

namespace browsebench {

struct BenchQuery {
    std::vector<std::string> searchWords;  // lower-cased; empty: no search
    int category;                          // kAllCategoriesIndex: no filter
    int size;                              // kAllSizesIndex: no filter
};

// 0: no inputs, 1: the search "red shirt", 2: category shirt + size M.
const BenchQuery& benchQuery(std::size_t index);

// The rows a browse screen shows at first.
inline constexpr std::size_t kScreenful = 60;

// The arguments every query benchmark runs with: items (1k to 1M), order, query.
void sizesOrdersQueries(benchmark::internal::Benchmark* bench);

// The generated catalogue of `count` items, as items and as a parsed tree, made once.
struct Catalogue {
    std::vector<GeneratedItem> items;
    platform::JsonValue tree;
};
const Catalogue& catalogue(std::size_t count);

}  // namespace browsebench
