// The filters sheet's narrowings: the rebuild right after a filter changed (from no filter to
// the filter below), in CPU time with the first screenful read, beside a plain loop over
// structs that applies the same filter and sorts. Run in the same program as the search and
// sort figures (BM_EngineAfterChange), so the three read side by side.
// Arguments: item count, sort order, filter:
//   0 colours red and blue (two in twelve)
//   1 a highest price of $10/day (a sixth of the items)
//   2 within 1 mi (one in twenty-five)
//   3 a highest price of $1/day (one in sixty: answered from the price order's prefix)
//   4 all three of 0, 1, 2 with the search "red shirt"

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "BenchInputs.h"
#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "model/AppState.h"

namespace {

using browsebench::catalogue;
using browsebench::GeneratedItem;

struct BenchFilter {
    std::vector<std::string> searchWords;
    std::vector<std::string> colors;
    std::optional<double> maxPrice;
    std::optional<double> maxDistance;
};

const BenchFilter& benchFilter(std::size_t index) {
    static const BenchFilter filters[] = {
        {{}, {"red", "blue"}, {}, {}},
        {{}, {}, 10, {}},
        {{}, {}, {}, 1},
        {{}, {}, 1, {}},
        {{"red", "shirt"}, {"red", "blue"}, 10, 1},
    };
    return filters[index];
}

void ordersAndFilters(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"items", "order", "filter"});
    for (std::int64_t order = 0; order < 3; ++order) {
        for (std::int64_t filter = 0; filter < 5; ++filter) {
            for (std::int64_t items : {10000, 1000000}) bench->Args({items, order, filter});
        }
    }
    bench->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void setFilter(const BenchFilter& filter) {
    browse::searchWords() = filter.searchWords;
    browse::colorFilter() = filter.colors;
    browse::maxPriceFilter() = filter.maxPrice;
    browse::maxDistanceFilter() = filter.maxDistance;
}

void BM_EngineAfterFilterChange(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const BenchFilter& filter = benchFilter(static_cast<std::size_t>(state.range(2)));
    const BenchFilter none{filter.searchWords, {}, {}, {}};
    browse::resetBrowseState();
    browse::fillKeyLists();
    browse::sizeIndex() = browse::kAllSizesIndex;
    model::currentUser().user_ID = browsebench::kCurrentUser;
    browse::catalogueTree() = catalogue(count).tree;
    browse::sortIndex() = static_cast<int>(state.range(1));
    for (const BenchFilter* inputs : {&none, &filter}) {
        setFilter(*inputs);
        browse::updateShownItems();
    }
    for (auto _ : state) {
        setFilter(none);
        browse::updateShownItems();
        setFilter(filter);
        const double start = threadSeconds();
        browse::updateShownItems();
        const browse::ShownItems& shown = browse::shownItems();
        for (std::size_t k = 0; k < std::min<std::size_t>(browsebench::kScreenful, shown.size()); ++k) {
            benchmark::DoNotOptimize(shown[k]["item_id"].integerValue());
        }
        state.SetIterationTime(threadSeconds() - start);
    }
    state.counters["shown"] = static_cast<double>(browse::shownItems().size());
}

// The floor: every item's fields in a struct, one loop with every test, then std::sort.
struct Row {
    std::int64_t owner;
    std::vector<std::string> words;
    std::string color;
    std::int64_t price;
    double distance;
    bool hidden;
};

const std::vector<Row>& rows(std::size_t count) {
    static std::map<std::size_t, std::vector<Row>> cache;
    auto& slot = cache[count];
    if (slot.empty()) {
        for (const GeneratedItem& item : catalogue(count).items) {
            slot.push_back({item.owner, browsebench::nameWords(item.name), item.color, item.price, item.distance,
                            item.borrowedByCurrentUser});
        }
    }
    return slot;
}

void BM_FloorFilter(benchmark::State& state) {
    const std::vector<Row>& table = rows(static_cast<std::size_t>(state.range(0)));
    const BenchFilter& filter = benchFilter(static_cast<std::size_t>(state.range(2)));
    const int order = static_cast<int>(state.range(1));
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<const Row*> passing;
        for (const Row& row : table) {
            if (row.owner == browsebench::kCurrentUser || row.hidden) continue;
            if (!filter.searchWords.empty()) {
                bool found = false;
                for (const std::string& word : row.words) {
                    for (const std::string& wanted : filter.searchWords) found = found || word == wanted;
                }
                if (!found) continue;
            }
            if (!filter.colors.empty() &&
                std::find(filter.colors.begin(), filter.colors.end(), row.color) == filter.colors.end()) {
                continue;
            }
            if (filter.maxPrice && !(static_cast<double>(row.price) <= *filter.maxPrice)) continue;
            if (filter.maxDistance && !(row.distance <= *filter.maxDistance)) continue;
            passing.push_back(&row);
        }
        std::sort(passing.begin(), passing.end(), [order](const Row* a, const Row* b) {
            if (order == 2) return std::tuple(a->distance, a) < std::tuple(b->distance, b);
            if (order == 1) return std::tuple(-a->price, a) < std::tuple(-b->price, b);
            return std::tuple(a->price, a) < std::tuple(b->price, b);
        });
        shown = passing.size();
        benchmark::DoNotOptimize(passing.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
}

}  // namespace

BENCHMARK(BM_EngineAfterFilterChange)->Apply(ordersAndFilters)->UseManualTime();
BENCHMARK(BM_FloorFilter)->Apply(ordersAndFilters);
