#include "backend/rate_limit.h"

#include "backend/store.h"

#include <QSqlQuery>
#include <algorithm>

namespace mirovel::backend {

int RateLimit::count(Store &store, const QString &key, int seconds)
{
    const QString since = Store::timestampText(store.now().addSecs(-seconds));
    StoreQuery query = store.exec(
        QStringLiteral(
            "SELECT COALESCE(SUM(count), 0) FROM rate_counters WHERE key = ? AND window_start > ?"),
        {key, since});
    return query.next() ? query.value(0).toInt() : 0;
}

QString RateLimit::record(Store &store, const QString &key, int keepSeconds, int events)
{
    const QString now = Store::timestampText(store.now());
    store.exec(QStringLiteral("DELETE FROM rate_counters WHERE key = ? AND window_start <= ?"),
               {key, Store::timestampText(store.now().addSecs(-keepSeconds))});
    // Events recorded in the same millisecond share a row.
    store.exec(
        QStringLiteral(
            "INSERT INTO rate_counters (key, window_start, count, created_at) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (key, window_start) DO UPDATE SET count = rate_counters.count + excluded.count"),
        {key, now, events, now});
    return now;
}

std::optional<QString> RateLimit::take(Store &store, const QString &key,
                                       std::initializer_list<Window> windows)
{
    return store.transaction([&]() -> std::optional<QString> {
        // Whoever holds the key's lock counts and records; the next one waits for its commit and,
        // since each statement reads what is committed when it starts, counts that event too.
        // SQLite writes one transaction at a time already.
        if (const QString lock = store.dialect().keyLock(); !lock.isEmpty())
            store.exec(lock, {key});
        int keep = 0;
        for (const Window &window : windows) {
            if (count(store, key, window.seconds) >= window.limit)
                return std::nullopt;
            keep = std::max(keep, window.seconds);
        }
        // Given back by the very time it is recorded under.
        return record(store, key, keep);
    });
}

void RateLimit::giveBack(Store &store, const QString &key, const QString &at)
{
    store.transaction([&] {
        store.exec(
            QStringLiteral("UPDATE rate_counters SET count = count - 1 WHERE key = ? AND window_start = ? "
                           "AND count > 0"),
            {key, at});
    });
}

} // namespace mirovel::backend
