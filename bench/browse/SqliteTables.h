#pragma once

// The SQLite peers' tables: the generated items in an in-memory database.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <string>

#include "BenchInputs.h"

namespace browsebench {

// Throws with SQLite's message when `code` is an error.
void check(int code, sqlite3* db);

// A new in-memory database holding the `count` generated items, in document order:
//   items(position INTEGER PRIMARY KEY, item_id, owner, category, size, price, distance, hidden)
//   words(item, word): the lower-cased name words of each item.
// Then `indexes` (SQL) runs; the caller owns the database.
sqlite3* openItemDatabase(std::size_t count, const std::string& indexes);

// Binds the query inputs the same way for every peer's statement:
//   ?1 the current user, ?2 whether a search is on, ?3 and ?4 its first and last word,
//   ?5 the category key or NULL, ?6 the size key or NULL.
void bindQuery(sqlite3_stmt* select, const BenchQuery& query);

// The timed loop of a peer: steps `select` (bound already) to its last row, collecting the
// first column, once per iteration; then finalizes it and records the rows as "shown".
void timeSelect(benchmark::State& state, sqlite3_stmt* select);

}  // namespace browsebench
