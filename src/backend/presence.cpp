#include "backend/presence.h"

#include "backend/store.h"

#include <QTimeZone>

namespace mirovel::backend {

void Presence::seen(Store &store, const QString &userId)
{
    const QDateTime now = store.now();
    const QTimeZone zone(m_timeZone.toUtf8());
    const QDate day = (zone.isValid() ? now.toTimeZone(zone) : now.toUTC()).date();
    const auto written = m_written.constFind(userId);
    if (written != m_written.constEnd() && written->day == day && written->at.secsTo(now) < kLastSeenSeconds)
        return;
    const bool done = store.transactionIfFree([&] {
        store.exec(QStringLiteral("INSERT INTO user_days (user_id, day, created_at) VALUES (?, ?, ?) "
                                  "ON CONFLICT (user_id, day) DO NOTHING"),
                   {userId, day.toString(Qt::ISODate), Store::timestampText(now)});
        store.exec(QStringLiteral("UPDATE profiles SET last_seen = ? WHERE id = ?"),
                   {Store::timestampText(now), userId});
    });
    if (done)
        m_written.insert(userId, Written{day, now});
}

} // namespace mirovel::backend
