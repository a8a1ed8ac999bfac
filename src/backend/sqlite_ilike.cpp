#include "backend/sqlite_ilike.h"

#include "backend/ilike.h"
#include "backend/request_deadline.h"

#include <memory>
#include <sqlite3.h>

namespace mirovel::backend {

namespace {

QString textOfValue(sqlite3_value *value)
{
    // The UTF-16 text SQLite keeps for the value while the call lasts; read in place.
    const auto *units = static_cast<const QChar *>(sqlite3_value_text16(value));
    return QString::fromRawData(units, sqlite3_value_bytes16(value) / int(sizeof(QChar)));
}

void ilikeCall(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (RequestDeadline::expired()) {
        // The reader checks the deadline when a statement ends early, and answers 503.
        sqlite3_result_error(context, "the request ran out of time", -1);
        return;
    }
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    // The pattern is the same bound value for every row of a statement: made ready once and kept with
    // the statement (SQLite drops it when the statement ends or the value changes).
    const auto *kept = static_cast<const IlikePattern *>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<IlikePattern> made;
    if (!kept) {
        made = std::make_unique<IlikePattern>(textOfValue(arguments[1]));
        kept = made.get();
    }
    sqlite3_result_int(context, kept->matches(foldForIlike(textOfValue(arguments[0]))) ? 1 : 0);
    if (made)
        sqlite3_set_auxdata(context, 1, made.release(),
                            [](void *pattern) { delete static_cast<IlikePattern *>(pattern); });
}

} // namespace

bool addSqliteIlike(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, sqliteIlikeFunction, 2,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &ilikeCall, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace mirovel::backend
