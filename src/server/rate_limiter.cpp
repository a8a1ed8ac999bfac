/*
 * Keeps the times of accepted calls per key, oldest first, and drops expired ones from the front
 * before counting.
 */
#include "server/rate_limiter.h"

namespace mirovel::server {

bool RateLimiter::allow(const QString &key, qint64 nowMs)
{
    std::deque<qint64> &calls = m_calls[key];
    // A call exactly m_windowMs old no longer counts: with 1000, one made at 500 is dropped at
    // 1500.
    while (!calls.empty() && calls.front() <= nowMs - m_windowMs)
        calls.pop_front();
    if (int(calls.size()) >= m_limit)
        return false;
    calls.push_back(nowMs);
    return true;
}

void RateLimiter::prune(qint64 nowMs)
{
    for (auto it = m_calls.begin(); it != m_calls.end();) {
        std::deque<qint64> &calls = it.value();
        while (!calls.empty() && calls.front() <= nowMs - m_windowMs)
            calls.pop_front();
        if (calls.empty())
            it = m_calls.erase(it);
        else
            ++it;
    }
}

} // namespace mirovel::server
