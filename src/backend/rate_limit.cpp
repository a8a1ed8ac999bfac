#include "backend/rate_limit.h"

#include "backend/store.h"

#include <QSqlQuery>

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

void RateLimit::record(Store &store, const QString &key, int keepSeconds, int events)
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
}

} // namespace mirovel::backend
