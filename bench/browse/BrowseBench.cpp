// The browse engine's rebuild (updateShownItems) side by side with two peers answering the
// same query over the same generated catalogue:
//   sqlite   - the items in an in-memory SQLite table, one prepared SELECT ... ORDER BY;
//   floor    - a plain loop over std::vector<struct> with the same filter, then std::sort.
// Arguments: item count, sort order (0 price up, 1 price down, 2 distance up), query
// (0 no inputs, 1 search "red shirt", 2 category shirt + size M).
// Also: loadCatalogue of a ~30 MB document against a bare simdjson parse.

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "CatalogueGenerator.h"
#include "browse/BrowseState.h"
#include "browse/CatalogueQuery.h"
#include "browse/PreparedCatalogue.h"
#include "model/AppState.h"
#include "model/FileBytes.h"
#include "platform/Console.h"
#include "platform/JsonValue.h"
#include "platform/NSBundle.h"

namespace {

using browsebench::GeneratedCatalogue;
using browsebench::GeneratedItem;

struct BenchQuery {
    std::vector<std::string> searchWords;  // lower-cased; empty: no search
    int category;                          // kAllCategoriesIndex: no filter
    int size;                              // kAllSizesIndex: no filter
};

const BenchQuery kQueries[] = {
    {{}, browse::kAllCategoriesIndex, browse::kAllSizesIndex},
    {{"red", "shirt"}, browse::kAllCategoriesIndex, browse::kAllSizesIndex},
    {{}, 0, 2},
};

// ---- the shared catalogues ---------------------------------------------------------------

struct Catalogue {
    std::vector<GeneratedItem> items;
    platform::JsonValue tree;
};

const Catalogue& catalogue(std::size_t count) {
    static std::map<std::size_t, std::unique_ptr<Catalogue>> cache;
    auto& slot = cache[count];
    if (!slot) {
        GeneratedCatalogue generated = browsebench::generateCatalogue(count);
        slot = std::make_unique<Catalogue>();
        platform::JsonParseResult parsed = platform::JsonValue::parse(generated.json);
        if (!parsed.value) throw std::runtime_error("generated document does not parse");
        slot->tree = *parsed.value;
        slot->items = std::move(generated.items);
    }
    return *slot;
}

// ---- the engine --------------------------------------------------------------------------

void BM_Engine(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const BenchQuery& query = kQueries[state.range(2)];
    browse::resetBrowseState();
    browse::fillKeyLists();
    model::currentUser().user_ID = browsebench::kCurrentUser;
    browse::catalogueTree() = catalogue(count).tree;
    browse::sortIndex() = static_cast<int>(state.range(1));
    browse::searchWords() = query.searchWords;
    browse::categoryFilterOn() = query.category != browse::kAllCategoriesIndex;
    browse::categoryIndex() = browse::categoryFilterOn() ? query.category : 0;
    browse::sizeIndex() = query.size;
    browse::updateShownItems();  // prepares the catalogue once, outside the timing
    for (auto _ : state) {
        browse::updateShownItems();
        benchmark::DoNotOptimize(browse::shownItems().data());
    }
    state.counters["shown"] = static_cast<double>(browse::shownItems().size());
    state.SetComplexityN(state.range(0));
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
    const BenchQuery& query = kQueries[state.range(2)];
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

void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
}

sqlite3* database(std::size_t count) {
    static std::map<std::size_t, sqlite3*> cache;
    sqlite3*& db = cache[count];
    if (db) return db;
    check(sqlite3_open(":memory:", &db), db);
    check(sqlite3_exec(db,
                       "CREATE TABLE items(position INTEGER PRIMARY KEY, item_id INTEGER, owner INTEGER,"
                       " category TEXT, size TEXT, price INTEGER, distance REAL, hidden INTEGER);"
                       "CREATE TABLE words(item INTEGER, word TEXT);",
                       nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* item;
    sqlite3_stmt* word;
    check(sqlite3_prepare_v2(db, "INSERT INTO items VALUES(?,?,?,?,?,?,?,?)", -1, &item, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO words VALUES(?,?)", -1, &word, nullptr), db);
    std::int64_t position = 0;
    for (const GeneratedItem& generated : catalogue(count).items) {
        sqlite3_bind_int64(item, 1, position);
        sqlite3_bind_int64(item, 2, generated.itemId);
        sqlite3_bind_int64(item, 3, generated.owner);
        sqlite3_bind_text(item, 4, generated.category.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 5, generated.size.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(item, 6, generated.price);
        sqlite3_bind_double(item, 7, generated.distance);
        sqlite3_bind_int(item, 8, generated.borrowedByCurrentUser);
        check(sqlite3_step(item), db);
        sqlite3_reset(item);
        for (const std::string& text : browsebench::nameWords(generated.name)) {
            sqlite3_bind_int64(word, 1, position);
            sqlite3_bind_text(word, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(word), db);
            sqlite3_reset(word);
        }
        ++position;
    }
    sqlite3_finalize(item);
    sqlite3_finalize(word);
    check(sqlite3_exec(db, "CREATE INDEX words_by_word ON words(word, item); COMMIT", nullptr, nullptr,
                       nullptr),
          db);
    return db;
}

void BM_Sqlite(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    browse::fillKeyLists();
    sqlite3* db = database(count);
    const BenchQuery& query = kQueries[state.range(2)];
    static const char* orders[] = {"price IS NULL, price, position",
                                   "price IS NULL, price DESC, position",
                                   "distance IS NULL, distance, position"};
    const std::string sql =
        std::string("SELECT item_id FROM items WHERE owner != ?1 AND hidden = 0"
                    " AND (?2 = 0 OR position IN (SELECT item FROM words WHERE word IN (?3, ?4)))"
                    " AND (?5 IS NULL OR category = ?5) AND (?6 IS NULL OR size = ?6) ORDER BY ") +
        orders[state.range(1)];
    sqlite3_stmt* select;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), db);
    const bool searching = !query.searchWords.empty();
    sqlite3_bind_int64(select, 1, browsebench::kCurrentUser);
    sqlite3_bind_int(select, 2, searching);
    sqlite3_bind_text(select, 3, searching ? query.searchWords[0].c_str() : "", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(select, 4, searching ? query.searchWords.back().c_str() : "", -1, SQLITE_TRANSIENT);
    if (query.category != browse::kAllCategoriesIndex) {
        sqlite3_bind_text(select, 5, browse::categoryKeys()[query.category].c_str(), -1, SQLITE_TRANSIENT);
    }
    if (query.size != browse::kAllSizesIndex) {
        sqlite3_bind_text(select, 6, browse::sizeKeys()[query.size].c_str(), -1, SQLITE_TRANSIENT);
    }
    std::size_t shown = 0;
    for (auto _ : state) {
        std::vector<std::int64_t> ids;
        while (sqlite3_step(select) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(select, 0));
        sqlite3_reset(select);
        shown = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    sqlite3_finalize(select);
    state.counters["shown"] = static_cast<double>(shown);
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
        simdjson::padded_string bytes;
        if (simdjson::padded_string::load(file.string()).get(bytes) != simdjson::SUCCESS) {
            state.SkipWithError("cannot read the document");
            break;
        }
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(bytes).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("cannot parse the document");
            break;
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

// ---- registration ----------------------------------------------------------------------

void sizesOrdersQueries(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"items", "order", "query"});
    for (std::int64_t order = 0; order < 3; ++order) {
        for (std::int64_t query = 0; query < 3; ++query) {
            for (std::int64_t items : {1000, 10000, 100000, 1000000}) bench->Args({items, order, query});
        }
    }
    bench->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

}  // namespace

BENCHMARK(BM_Engine)->Apply(sizesOrdersQueries);
BENCHMARK(BM_Floor)->Apply(sizesOrdersQueries);
BENCHMARK(BM_Sqlite)->Apply(sizesOrdersQueries);
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LoadWithoutDerivedData)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BareSimdjsonParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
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
