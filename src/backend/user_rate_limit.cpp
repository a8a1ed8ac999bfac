#include "backend/user_rate_limit.h"

#include "backend/api_error.h"
#include "backend/rate_limit.h"
#include "backend/store.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace mirovel::backend {

namespace {

constexpr int windowSeconds = 60;
constexpr qint64 windowMs = windowSeconds * 1000;
// Pending counts go to the store at least this often while requests come.
constexpr qint64 writeEveryMs = 1000;
// A refusal rests on a total read from the store at most this long ago.
constexpr qint64 refusalFreshMs = 1000;

} // namespace

UserRateLimit::UserRateLimit(int perMinute, int batch) : m_perMinute(perMinute), m_batch(std::max(1, batch))
{}

QString UserRateLimit::counterKey(const QString &userId)
{
    return QStringLiteral("user-requests:") + userId;
}

void UserRateLimit::admit(Store &store, const QString &userId)
{
    const qint64 now = store.now().toMSecsSinceEpoch();
    std::unique_lock lock(m_mutex);
    if (m_lastWrite == never)
        m_lastWrite = now; // nothing was pending before the first request
    forgetIdle(now);
    Entry *entry = &m_users[userId];
    entry->lastSeen = now;
    // Between syncs the estimate is the last total read plus what this process let through since:
    // too low by what other servers let through meanwhile (at most a second's or a batch's worth
    // each), too high by what has left the window. Two cases read the total first, writing nothing
    // (users arriving together then do not queue on the store's write lock): a user this process
    // does not know yet, so one refused elsewhere is refused here at once, and a refusal resting on
    // a total over a second old, so the window moving on lets the user in.
    const bool over = entry->estimate() >= m_perMinute;
    if (!entry->syncing && (entry->syncedAt == never || (over && entry->syncedAt <= now - refusalFreshMs)))
        entry = &sync(lock, store, userId, now, false);
    if (entry->estimate() >= m_perMinute)
        throw ApiError::rateLimit(QStringLiteral("rate_limit"), QStringLiteral("Request rate limit reached"));
    ++entry->pending;
    if ((entry->pending >= m_batch && !entry->syncing) || m_lastWrite <= now - writeEveryMs)
        sync(lock, store, userId, now, true);
}

UserRateLimit::Entry &UserRateLimit::sync(std::unique_lock<std::mutex> &lock, Store &store,
                                          const QString &userId, qint64 now, bool writePending)
{
    // Every user's count goes in the one transaction: on SQLite each commit makes the other
    // connections drop their page caches, so a commit per user and batch would slow reads down.
    if (writePending)
        m_lastWrite = now;
    std::vector<std::pair<QString, int>> batches; // user, requests taken from pending
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        if (it->syncing || (it.key() != userId && (!writePending || it->pending == 0)))
            continue;
        const int taken = writePending ? it->pending : 0;
        batches.emplace_back(it.key(), taken);
        it->inFlight = taken;
        it->pending -= taken;
        it->syncing = true;
    }
    // Every server writes its users' counts in the same order, so two servers writing the counts of
    // the same users at once take their rows' locks one after the other instead of each holding a
    // row that the other waits for (a deadlock, which PostgreSQL ends by failing one of them).
    std::sort(batches.begin(), batches.end());
    lock.unlock();
    std::vector<int> totals(batches.size());
    const auto recordAndCount = [&] {
        for (size_t i = 0; i < batches.size(); ++i) {
            const QString key = counterKey(batches[i].first);
            if (batches[i].second > 0)
                RateLimit::record(store, key, windowSeconds, batches[i].second);
            totals[i] = RateLimit::count(store, key, windowSeconds);
        }
    };
    const auto putBack = [&] {
        lock.lock();
        for (const auto &batch : batches) {
            Entry &failed = m_users[batch.first];
            failed.pending += failed.inFlight;
            failed.inFlight = 0;
            failed.syncing = false;
        }
    };
    try {
        // The counts never wait behind another writer (a long import or order on a SQLite file holds
        // the write turn for seconds): they stay pending and go with a later request.
        if (writePending && !store.transactionIfFree(recordAndCount)) {
            putBack();
            return m_users[userId];
        }
        if (!writePending)
            recordAndCount();
    } catch (...) {
        putBack();
        throw;
    }
    lock.lock();
    // Entries being synced are never forgotten, so they are all still there.
    for (size_t i = 0; i < batches.size(); ++i) {
        Entry &synced = m_users[batches[i].first];
        synced.shared = totals[i];
        synced.inFlight = 0;
        synced.syncing = false;
        synced.syncedAt = now;
    }
    return m_users[userId];
}

void UserRateLimit::forgetIdle(qint64 now)
{
    // One pass a minute keeps the users seen in the last two minutes at most. What an idle user's
    // entry still held lies outside the window anyway.
    if (m_lastSweep > now - windowMs)
        return;
    m_lastSweep = now;
    for (auto it = m_users.begin(); it != m_users.end();) {
        if (!it->syncing && now - it->lastSeen > windowMs)
            it = m_users.erase(it);
        else
            ++it;
    }
}

int UserRateLimit::tracked() const
{
    std::lock_guard lock(m_mutex);
    return int(m_users.size());
}

} // namespace mirovel::backend
