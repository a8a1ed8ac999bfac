/*
 * Records a user's active day and the time of the latest request. seen() compares the clock with
 * what it remembers writing for that user and returns while both still hold. Otherwise it writes
 * both in one transaction and remembers them only if that ran, so a skipped write is tried again.
 */
#include "backend/presence.h"

#include "backend/store.h"

#include <QTimeZone>

namespace mirovel::backend {

Presence::Presence(const QString &timeZone) : m_zone(timeZone.toUtf8()) {}

void Presence::seen(Store &store, const QString &userId)
{
    const QDateTime now = store.now();
    // Most requests find both written and write nothing: that is told from instants alone, without
    // the zone's rules.
    const auto written = m_written.constFind(userId);
    if (written != m_written.constEnd() && written->dayStarts <= now && now < written->dayEnds &&
        written->at.secsTo(now) < kLastSeenSeconds)
        return;
    const QDate day = (m_zone.isValid() ? now.toTimeZone(m_zone) : now.toUTC()).date();
    const bool done = store.transactionIfFree([&] {
        store.exec(QStringLiteral("INSERT INTO user_days (user_id, day, created_at) VALUES (?, ?, ?) "
                                  "ON CONFLICT (user_id, day) DO NOTHING"),
                   {userId, day.toString(Qt::ISODate), Store::timestampText(now)});
        store.exec(QStringLiteral("UPDATE profiles SET last_seen = ? WHERE id = ?"),
                   {Store::timestampText(now), userId});
    });
    if (done) {
        const QTimeZone zone = m_zone.isValid() ? m_zone : QTimeZone::utc();
        // The day ends where the next one starts in the zone, not 24 hours later, which keeps days
        // with a clock change right.
        m_written.insert(userId, Written{day.startOfDay(zone), day.addDays(1).startOfDay(zone), now});
    }
}

} // namespace mirovel::backend
