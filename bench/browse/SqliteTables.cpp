/*
 * Loads a generated catalogue into an in-memory SQLite database and runs the timed SELECTs against
 * it. openItemDatabase fills one table of items and one of name words, joined by the item's
 * position in the document. A caller then prepares its own SELECT, passes it to bindQuery for the
 * six filter parameters, and hands it to timeSelect, which runs and finalizes it.
 */
#include "SqliteTables.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "browse/BrowseState.h"

namespace browsebench {

// SQLITE_ROW and SQLITE_DONE count as success because sqlite3_step returns them. The message comes
// from db, so pass the connection that produced the code.
void check(int code, sqlite3* db) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
}

// The indexes argument may hold several statements separated by semicolons. The caller gets the
// open connection, and nothing here closes it.
sqlite3* openItemDatabase(std::size_t count, const std::string& indexes) {
    sqlite3* db = nullptr;
    check(sqlite3_open(":memory:", &db), db);
    check(sqlite3_exec(db,
                       "CREATE TABLE items(position INTEGER PRIMARY KEY, item_id INTEGER, owner INTEGER,"
                       " category TEXT, size TEXT, price INTEGER, distance REAL, hidden INTEGER);"
                       "CREATE TABLE words(item INTEGER, word TEXT);",
                       nullptr, nullptr, nullptr),
          db);
    // One transaction spans all the inserts; otherwise each would commit on its own.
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
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(item);
        for (const std::string& text : nameWords(generated.name)) {
            sqlite3_bind_int64(word, 1, position);
            sqlite3_bind_text(word, 2, text.c_str(), -1, SQLITE_TRANSIENT);
            check(sqlite3_step(word), db);
            sqlite3_reset(word);
        }
        ++position;
    }
    sqlite3_finalize(item);
    sqlite3_finalize(word);
    // Building the indexes after the rows are in avoids updating them on each insert.
    check(sqlite3_exec(db, (indexes + "; COMMIT").c_str(), nullptr, nullptr, nullptr), db);
    return db;
}

// Expects a freshly prepared statement: a filter that is off leaves parameter 5 or 6 unbound, and
// so NULL, which the SELECTs read as no filter.
void bindQuery(sqlite3_stmt* select, const BenchQuery& query) {
    const bool searching = !query.searchWords.empty();
    sqlite3_bind_int64(select, 1, kCurrentUser);
    sqlite3_bind_int(select, 2, searching);
    sqlite3_bind_text(select, 3, searching ? query.searchWords[0].c_str() : "", -1, SQLITE_TRANSIENT);
    // The SELECTs take two words, the first and the last: "red" and "shirt" here, while a single
    // word would fill both.
    sqlite3_bind_text(select, 4, searching ? query.searchWords.back().c_str() : "", -1, SQLITE_TRANSIENT);
    if (query.category != browse::kAllCategoriesIndex) {
        // The string is a temporary that dies with this statement, so SQLite has to take its own
        // copy.
        sqlite3_bind_text(select, 5, std::string(browse::kCategoryKeys[query.category]).c_str(), -1,
                          SQLITE_TRANSIENT);
    }
    if (query.size != browse::kAllSizesIndex) {
        sqlite3_bind_text(select, 6, std::string(browse::kSizeKeys[query.size]).c_str(), -1, SQLITE_TRANSIENT);
    }
}

void timeSelect(benchmark::State& state, sqlite3_stmt* select) {
    std::size_t shown = 0;
    std::vector<std::int64_t> ids;
    for (auto _ : state) {
        ids.clear();
        while (sqlite3_step(select) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(select, 0));
        // Rewinds the statement but keeps its bindings, so the next iteration runs the same query.
        sqlite3_reset(select);
        shown = ids.size();
        benchmark::DoNotOptimize(ids.data());
    }
    sqlite3_finalize(select);
    state.counters["shown"] = static_cast<double>(shown);
}

}  // namespace browsebench
