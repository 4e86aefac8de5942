// The browse engine's rebuild (updateShownItems) side by side with peers answering the same
// query over the same generated catalogue:
//   sqlite   - the items in an in-memory SQLite table, one prepared SELECT ... ORDER BY,
//              stepped to the end (the whole list);
//   floor    - a plain loop over std::vector<struct> with the same filter, then std::sort;
//   and, in IndexedSqlitePeer.cpp, SQLite answering the first screenful from an index.
// Arguments: item count, sort order (0 price up, 1 price down, 2 distance up), query
// (0 no inputs, 1 search "red shirt", 2 category shirt + size M).
// Also: loadCatalogue of a ~30 MB document against a bare parse by the fast reader.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <time.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "BenchInputs.h"
#include "SqliteTables.h"
#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/PreparedCatalogue.h"
#include "browse/QueryIndex.h"
#include "model/AppState.h"
#include "model/store/FileBytes.h"
#include "platform/foundation/BackgroundThreads.h"
#include "platform/foundation/Console.h"
#include "platform/json/JsonReader.h"
#include "platform/json/JsonValue.h"
#include "platform/foundation/NSBundle.h"

namespace {

using browsebench::BenchQuery;
using browsebench::benchQuery;
using browsebench::catalogue;
using browsebench::GeneratedItem;
using browsebench::kScreenful;
using browsebench::sizesOrdersQueries;

// ---- the engine --------------------------------------------------------------------------

void setInputs(int order, const BenchQuery& query) {
    browse::sortIndex() = order;
    browse::searchWords() = query.searchWords;
    browse::categoryFilterOn() = query.category != browse::kAllCategoriesIndex;
    browse::categoryIndex() = browse::categoryFilterOn() ? query.category : 0;
    browse::sizeIndex() = query.size;
}

void BM_Engine(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const BenchQuery& query = benchQuery(static_cast<std::size_t>(state.range(2)));
    browse::resetBrowseState();
    browse::fillKeyLists();
    model::currentUser().user_ID = browsebench::kCurrentUser;
    browse::catalogueTree() = catalogue(count).tree;
    setInputs(static_cast<int>(state.range(1)), query);
    browse::updateShownItems();  // prepares the catalogue once, outside the timing
    for (auto _ : state) {
        browse::updateShownItems();
        benchmark::DoNotOptimize(browse::shownItems().size());
    }
    state.counters["shown"] = static_cast<double>(browse::shownItems().size());
    state.SetComplexityN(state.range(0));
}

// CPU time of this thread: on a machine shared with builds, wall time mostly measures the
// other processes.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The rebuild right after the inputs changed, and the first screenful read from its list, in
// CPU time: each timed rebuild follows one from another sort order and another query (the
// next order; the search "red shirt" before no inputs, no inputs before the others).
void BM_EngineAfterChange(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    const BenchQuery& query = benchQuery(static_cast<std::size_t>(state.range(2)));
    const BenchQuery& before = benchQuery(state.range(2) == 0 ? 1 : 0);
    browse::resetBrowseState();
    browse::fillKeyLists();
    model::currentUser().user_ID = browsebench::kCurrentUser;
    browse::catalogueTree() = catalogue(count).tree;
    // Prepares the catalogue, and touches the memory the two lists need, outside the timing.
    for (const BenchQuery* inputs : {&before, &query}) {
        setInputs(order, *inputs);
        browse::updateShownItems();
    }
    for (auto _ : state) {
        setInputs((order + 1) % 3, before);
        browse::updateShownItems();
        setInputs(order, query);
        const double start = threadSeconds();
        browse::updateShownItems();
        const browse::ShownItems& shown = browse::shownItems();
        for (std::size_t k = 0; k < std::min<std::size_t>(kScreenful, shown.size()); ++k) {
            benchmark::DoNotOptimize(shown[k]["item_id"].integerValue());
        }
        state.SetIterationTime(threadSeconds() - start);
    }
    state.counters["shown"] = static_cast<double>(browse::shownItems().size());
}

// What a load adds to prepare the query lookups (sort orders, places, items by word), in
// CPU time, page faults of their fresh memory included.
void BM_BuildQueryIndex(benchmark::State& state) {
    const platform::JsonValue& tree = catalogue(static_cast<std::size_t>(state.range(0))).tree;
    for (auto _ : state) {
        const browse::PreparedCatalogue prepared = browse::prepareCatalogue(tree);
        const double start = threadSeconds();
        browse::buildQueryIndex(prepared);
        state.SetIterationTime(threadSeconds() - start);
    }
}

// ---- the floor: a plain loop over structs ------------------------------------------------

struct Row {
    std::int64_t itemId;
    std::int64_t owner;
    std::vector<std::string> words;
    std::string category;
    std::string size;
    bool hasPrice;
    std::int64_t price;
    bool hasDistance;
    double distance;
    bool hidden;
};

const std::vector<Row>& rows(std::size_t count) {
    static std::map<std::size_t, std::vector<Row>> cache;
    auto& slot = cache[count];
    if (slot.empty()) {
        for (const GeneratedItem& item : catalogue(count).items) {
            slot.push_back({item.itemId, item.owner, browsebench::nameWords(item.name), item.category,
                            item.size, true, item.price, true, item.distance, item.borrowedByCurrentUser});
        }
    }
    return slot;
}

std::vector<const Row*> plainLoop(const std::vector<Row>& table, const BenchQuery& query, int order) {
    const bool searching = !query.searchWords.empty() && !query.searchWords.front().empty();
    const std::string* category =
        query.category == browse::kAllCategoriesIndex ? nullptr : &browse::categoryKeys()[query.category];
    const std::string* size =
        query.size == browse::kAllSizesIndex ? nullptr : &browse::sizeKeys()[query.size];
    std::vector<const Row*> passing;
    for (const Row& row : table) {
        if (row.owner == browsebench::kCurrentUser || row.hidden) continue;
        if (searching) {
            bool found = false;
            for (const std::string& word : row.words) {
                for (const std::string& wanted : query.searchWords) found = found || word == wanted;
            }
            if (!found) continue;
        }
        if (category && row.category != *category) continue;
        if (size && row.size != *size) continue;
        passing.push_back(&row);
    }
    switch (order) {
        case 0:
            std::sort(passing.begin(), passing.end(), [](const Row* a, const Row* b) {
                return std::tuple(!a->hasPrice, a->price, a) < std::tuple(!b->hasPrice, b->price, b);
            });
            break;
        case 1:
            std::sort(passing.begin(), passing.end(), [](const Row* a, const Row* b) {
                return std::tuple(!a->hasPrice, -a->price, a) < std::tuple(!b->hasPrice, -b->price, b);
            });
            break;
        default:
            std::sort(passing.begin(), passing.end(), [](const Row* a, const Row* b) {
                return std::tuple(!a->hasDistance, a->distance, a) <
                       std::tuple(!b->hasDistance, b->distance, b);
            });
    }
    return passing;
}

void BM_Floor(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    browse::fillKeyLists();
    const std::vector<Row>& table = rows(count);
    const BenchQuery& query = benchQuery(static_cast<std::size_t>(state.range(2)));
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<const Row*> result = plainLoop(table, query, static_cast<int>(state.range(1)));
        shown = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["shown"] = static_cast<double>(shown);
    state.SetComplexityN(state.range(0));
}

// ---- SQLite in memory --------------------------------------------------------------------

sqlite3* database(std::size_t count) {
    static std::map<std::size_t, sqlite3*> cache;
    sqlite3*& db = cache[count];
    if (!db) db = browsebench::openItemDatabase(count, "CREATE INDEX words_by_word ON words(word, item)");
    return db;
}

void BM_Sqlite(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    browse::fillKeyLists();
    sqlite3* db = database(count);
    const BenchQuery& query = benchQuery(static_cast<std::size_t>(state.range(2)));
    static const char* orders[] = {"price IS NULL, price, position",
                                   "price IS NULL, price DESC, position",
                                   "distance IS NULL, distance, position"};
    const std::string sql =
        std::string("SELECT item_id FROM items WHERE owner != ?1 AND hidden = 0"
                    " AND (?2 = 0 OR position IN (SELECT item FROM words WHERE word IN (?3, ?4)))"
                    " AND (?5 IS NULL OR category = ?5) AND (?6 IS NULL OR size = ?6) ORDER BY ") +
        orders[state.range(1)];
    sqlite3_stmt* select;
    browsebench::check(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), db);
    browsebench::bindQuery(select, query);
    browsebench::timeSelect(state, select);
    state.SetComplexityN(state.range(0));
}

// ---- loading ---------------------------------------------------------------------------

constexpr std::size_t kLoadItems = 165000;  // about 30 MB of JSON

const std::filesystem::path& loadBundle() {
    static const std::filesystem::path directory = [] {
        auto dir = std::filesystem::temp_directory_path() /
                   ("lendrobe-browse-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "search.json", std::ios::binary) << browsebench::generateCatalogue(kLoadItems).json;
        return dir;
    }();
    return directory;
}

void BM_LoadCatalogue(benchmark::State& state) {
    platform::NSBundle::setMainBundleDirectory(loadBundle());
    browse::resetBrowseState();
    for (auto _ : state) {
        browse::loadCatalogue();  // read, parse, prepare the derived data
        benchmark::DoNotOptimize(browse::catalogueTree());
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(loadBundle() / "search.json")));
    browse::resetBrowseState();
}

// What loadCatalogue does, less the derived data: read the file, parse it into a tree.
void BM_LoadWithoutDerivedData(benchmark::State& state) {
    const std::filesystem::path path = loadBundle() / "search.json";
    for (auto _ : state) {
        model::FileBytes file = model::readWholeFile(path, model::kMaxDocumentBytes);
        platform::JsonParseResult parsed = platform::JsonValue::parse(file.bytes);
        benchmark::DoNotOptimize(parsed.value);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_BareSimdjsonParse(benchmark::State& state) {
    const std::filesystem::path file = loadBundle() / "search.json";
    for (auto _ : state) {
        const model::FileBytes bytes = model::readWholeFile(file, model::kMaxDocumentBytes);
        if (!bytes.error.empty()) {
            state.SkipWithError("cannot read the document");
            break;
        }
        platform::JsonReader reader;
        const platform::JsonReading reading = reader.readPadded(bytes.bytes.data(), bytes.bytes.size());
        if (!reading.ok()) {
            state.SkipWithError("cannot parse the document");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

}  // namespace

BENCHMARK(BM_Engine)->Apply(sizesOrdersQueries);
BENCHMARK(BM_EngineAfterChange)->Apply(sizesOrdersQueries)->UseManualTime();
BENCHMARK(BM_BuildQueryIndex)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Floor)->Apply(sizesOrdersQueries);
BENCHMARK(BM_Sqlite)->Apply(sizesOrdersQueries);
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadWithoutDerivedData)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
    // Joins every thread the app started before main returns.
    platform::BackgroundThreadsStopper stopThreads;
    // The engine's console lines are not part of the measurement.
    platform::setConsoleSink([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("lendrobe-browse-bench-" + std::to_string(::getpid())),
                                ignored);
    return 0;
}
