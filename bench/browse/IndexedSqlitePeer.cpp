// SQLite answering the first screenful after a change as an indexed database would: the
// items with an index per sort order, keyless items last, ties in document order
//   (price IS NULL, price, position), (price IS NULL, price DESC, position),
//   (distance IS NULL, distance, position)
// and the name words indexed by item, so that a search tests each row it meets. The query
// walks the order's index and stops at LIMIT 60: no sort. The plan is checked before timing
// (the order's index, no temporary B-tree); a plan that sorts fails the benchmark.
//
// It answers less than the engine: 60 rows and not the length of the list, which the browse
// grid needs too; BM_SqliteIndexedCount times that count on its own.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BenchInputs.h"
#include "SqliteTables.h"
#include "browse/BrowseState.h"

namespace {

using browsebench::BenchQuery;
using browsebench::check;

sqlite3* indexedDatabase(std::size_t count) {
    static std::map<std::size_t, sqlite3*> cache;
    sqlite3*& db = cache[count];
    if (!db) {
        db = browsebench::openItemDatabase(
            count,
            "CREATE INDEX items_by_price_up ON items(price IS NULL, price, position);"
            "CREATE INDEX items_by_price_down ON items(price IS NULL, price DESC, position);"
            "CREATE INDEX items_by_distance_up ON items(distance IS NULL, distance, position);"
            "CREATE INDEX words_by_item ON words(item, word)");
    }
    return db;
}

const char* const kOrderBy[] = {"price IS NULL, price, position", "price IS NULL, price DESC, position",
                                "distance IS NULL, distance, position"};
const char* const kOrderIndex[] = {"items_by_price_up", "items_by_price_down", "items_by_distance_up"};

const char* const kFilter =
    " FROM items WHERE owner != ?1 AND hidden = 0"
    " AND (?2 = 0 OR EXISTS (SELECT 1 FROM words WHERE words.item = items.position AND words.word IN (?3, ?4)))"
    " AND (?5 IS NULL OR category = ?5) AND (?6 IS NULL OR size = ?6)";

std::string screenfulQuery(int order) {
    return std::string("SELECT item_id") + kFilter + " ORDER BY " + kOrderBy[order] + " LIMIT " +
           std::to_string(browsebench::kScreenful);
}

// What EXPLAIN QUERY PLAN says of `sql`, one step a line.
std::string queryPlan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* explain;
    check(sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &explain, nullptr), db);
    std::string plan;
    while (sqlite3_step(explain) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(explain, 3));
        plan += "\n";
    }
    sqlite3_finalize(explain);
    return plan;
}

void BM_SqliteIndexed(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    sqlite3* db = indexedDatabase(count);
    const std::string sql = screenfulQuery(order);
    const std::string plan = queryPlan(db, sql);
    if (plan.find(std::string("USING INDEX ") + kOrderIndex[order]) == std::string::npos ||
        plan.find("TEMP B-TREE") != std::string::npos) {
        state.SkipWithError(("the screenful is not read from the order's index: " + plan).c_str());
        return;
    }
    sqlite3_stmt* select;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), db);
    browsebench::bindQuery(select, browsebench::benchQuery(static_cast<std::size_t>(state.range(2))));
    browsebench::timeSelect(state, select);
}

// The length of the list, which a grid needs before it can lay out its rows.
void BM_SqliteIndexedCount(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    sqlite3* db = indexedDatabase(count);
    sqlite3_stmt* select;
    check(sqlite3_prepare_v2(db, (std::string("SELECT count(*)") + kFilter).c_str(), -1, &select, nullptr), db);
    browsebench::bindQuery(select, browsebench::benchQuery(static_cast<std::size_t>(state.range(2))));
    std::int64_t listed = 0;
    for (auto _ : state) {
        check(sqlite3_step(select), db);
        listed = sqlite3_column_int64(select, 0);
        sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    state.counters["shown"] = static_cast<double>(listed);
}

// The count does not depend on the order: order 0 only.
void sizesQueries(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"items", "order", "query"});
    for (std::int64_t query = 0; query < 3; ++query) {
        for (std::int64_t items : {1000, 10000, 100000, 1000000}) bench->Args({items, 0, query});
    }
    bench->Unit(benchmark::kMicrosecond)->MinTime(0.2);
}

}  // namespace

BENCHMARK(BM_SqliteIndexed)->Apply(browsebench::sizesOrdersQueries);
BENCHMARK(BM_SqliteIndexedCount)->Apply(sizesQueries);
