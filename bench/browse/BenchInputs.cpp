/*
 * Supplies the inputs the benchmarks share. sizesOrdersQueries registers a grid of arguments whose
 * last value is the index for benchQuery and whose first is the item count for catalogue.
 * Catalogues are generated and parsed on first request, then kept for the life of the process.
 */
#include "BenchInputs.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "browse/BrowseState.h"

namespace browsebench {

const BenchQuery& benchQuery(std::size_t index) {
    static const BenchQuery queries[] = {
        {{}, browse::kAllCategoriesIndex, browse::kAllSizesIndex},
        {{"red", "shirt"}, browse::kAllCategoriesIndex, browse::kAllSizesIndex},
        {{}, 0, 2},
    };
    // The index must be below 3, the range the grid emits.
    return queries[index];
}

void sizesOrdersQueries(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"items", "order", "query"});
    for (std::int64_t order = 0; order < 3; ++order) {
        for (std::int64_t query = 0; query < 3; ++query) {
            for (std::int64_t items : {1000, 10000, 100000, 1000000}) bench->Args({items, order, query});
        }
    }
    bench->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

const Catalogue& catalogue(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<Catalogue>> cache;
    // A new count gets a null pointer here, which marks it as not yet built. References handed out
    // earlier stay valid as counts are added.
    auto& slot = cache[count];
    if (!slot) {
        GeneratedCatalogue generated = generateCatalogue(count);
        slot = std::make_unique<Catalogue>();
        platform::JsonParseResult parsed = platform::JsonValue::parse(generated.json);
        if (!parsed.value) throw std::runtime_error("generated document does not parse");
        slot->tree = *parsed.value;
        slot->items = std::move(generated.items);
    }
    return *slot;
}

}  // namespace browsebench
