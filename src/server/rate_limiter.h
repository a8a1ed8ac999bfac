#pragma once

#include <QHash>
#include <QString>

#include <deque>

namespace mirovel::server {

/** Sliding-window request counts per key (an address and a route class), kept in this process. */
class RateLimiter {
public:
    /** At most `limit` calls per `windowMs` for each key. */
    RateLimiter(int limit, qint64 windowMs) : m_limit(limit), m_windowMs(windowMs) {}

    /** Counts a call at nowMs (a monotonic clock) and says whether it is within the limit.
     *  Refused calls are not counted, so a client that waits gets through again after the window. */
    bool allow(const QString &key, qint64 nowMs);

    /** Forgets keys whose calls all lie outside the window, so idle addresses cost no memory. */
    void prune(qint64 nowMs);

private:
    int m_limit;
    qint64 m_windowMs;
    QHash<QString, std::deque<qint64>> m_calls;
};

} // namespace mirovel::server
