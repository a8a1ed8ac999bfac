#include "backend/sqlite_ilike.h"

#include "backend/ilike.h"
#include "backend/request_deadline.h"

#include <memory>
#include <sqlite3.h>
#include <string>

namespace mirovel::backend {

namespace {

QString textOfValue(sqlite3_value *value)
{
    // The UTF-16 text SQLite keeps for the value while the call lasts; read in place.
    const auto *units = static_cast<const QChar *>(sqlite3_value_text16(value));
    return QString::fromRawData(units, sqlite3_value_bytes16(value) / int(sizeof(QChar)));
}

// Calls between two looks at the request's time: a call is short, the clock is not free.
constexpr unsigned callsBetweenTimeChecks = 64;

void ilikeCall(sqlite3_context *context, int, sqlite3_value **arguments)
{
    thread_local unsigned calls = 0;
    if (++calls % callsBetweenTimeChecks == 0 && RequestDeadline::expired()) {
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
    // The text as SQLite keeps it (UTF-8), folded into this thread's buffer.
    thread_local std::u32string folded;
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    foldUtf8ForIlike(text, std::size_t(sqlite3_value_bytes(arguments[0])), folded);
    sqlite3_result_int(context, kept->matches(folded) ? 1 : 0);
    if (made)
        sqlite3_set_auxdata(context, 1, made.release(),
                            [](void *pattern) { delete static_cast<IlikePattern *>(pattern); });
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

void searchTextCall(sqlite3_context *context, int count, sqlite3_value **arguments)
{
    std::string joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            joined.push_back('\x1F');
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[i]));
        const int bytes = sqlite3_value_bytes(arguments[i]);
        if (!text)
            continue;
        const std::size_t start = joined.size();
        joined.append(text, std::size_t(bytes));
        bool ascii = true;
        for (std::size_t at = start; at < joined.size(); ++at) {
            char &c = joined[at];
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        }
        if (ascii)
            continue;
        // The text as foldForIlike folds it: Unicode lower-casing, which may change its length.
        joined.resize(start);
        std::u32string folded;
        foldUtf8ForIlike(text, std::size_t(bytes), folded);
        for (const char32_t c : folded)
            appendUtf8(joined, c);
    }
    sqlite3_result_text(context, joined.data(), int(joined.size()), SQLITE_TRANSIENT);
}

} // namespace

bool addSqliteIlike(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, sqliteIlikeFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &ilikeCall, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(db, sqliteSearchTextFunction, -1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &searchTextCall, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace mirovel::backend
