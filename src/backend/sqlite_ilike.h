#pragma once

struct sqlite3;

namespace mirovel::backend {

/** The SQL function every SQLite connection of the service has: `mirovel_ilike(text, pattern)` is 1 when
 *  the text matches the ilike pattern exactly as IlikePattern matches it (Unicode lower-casing on both
 *  sides), 0 otherwise and for a null text. With it a search is a condition of the statement, so its
 *  limit and count are SQLite's and the rows that do not match are never turned into values. */
inline constexpr char sqliteIlikeFunction[] = "mirovel_ilike";

/** The SQL function behind the search indexes' entries: `mirovel_search_text(text, …)` is its texts
 *  folded as ilike folds them (a null one as empty), joined by U+001F. */
inline constexpr char sqliteSearchTextFunction[] = "mirovel_search_text";

/** Adds both functions to a connection; false when SQLite refused one. */
bool addSqliteIlike(sqlite3 *db);

} // namespace mirovel::backend
