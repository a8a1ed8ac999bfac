#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

namespace mirovel::backend {

class Store;

/** Who was active when, for the back office: the first request of a user on a day (in the service's
 *  time zone) adds that user's row of the day to user_days, and profiles.last_seen follows at most
 *  every five minutes. What was written is remembered per service instance, so a request writes only
 *  when one of the two is due, and never waits for another writer: a write that would wait is left
 *  to a later request. */
class Presence
{
public:
    explicit Presence(const QString &timeZone);

    static constexpr qint64 kLastSeenSeconds = 5 * 60;

    void seen(Store &store, const QString &userId);

private:
    struct Written
    {
        QDateTime dayStarts; // the bounds of the day written, in the service's zone
        QDateTime dayEnds;
        QDateTime at;
    };
    QTimeZone m_zone; // invalid: UTC
    QHash<QString, Written> m_written;
};

} // namespace mirovel::backend
