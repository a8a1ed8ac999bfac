#pragma once

#include <QHash>
#include <QString>
#include <limits>
#include <mutex>

namespace mirovel::backend {

class Store;

/** The per-user request limit of a server: one object shared by every service thread of the process
 *  counts in memory and brings the counts to the store in batches, so that servers on one database
 *  share the total without a store write per request. */
class UserRateLimit
{
public:
    static constexpr int defaultPerMinute = 10000;
    static constexpr int defaultBatch = 100;

    /** At most `perMinute` requests of one user in any minute, across every server on the database.
     *  A process writes its users' counts once a second while requests come, and at once when a user
     *  has made `batch` requests since, so the other processes miss at most about that much of each.
     *  A write never waits for another writer of the store: while one holds it (a long import on a
     *  SQLite file), the counts stay in memory and go with a later request. */
    explicit UserRateLimit(int perMinute = defaultPerMinute, int batch = defaultBatch);
    UserRateLimit(const UserRateLimit &) = delete;
    UserRateLimit &operator=(const UserRateLimit &) = delete;

    /** Counts one request of the user, or throws 429 rate_limit (the request is then not counted).
     *  `store` is the calling thread's connection; its clock moves the window. Thread-safe. */
    void admit(Store &store, const QString &userId);

    /** The users whose counts are held in memory (those seen within the last minute or two). */
    int tracked() const;

    /** The user's key among the store's rate counters. */
    static QString counterKey(const QString &userId);

private:
    static constexpr qint64 never = std::numeric_limits<qint64>::min();

    struct Entry
    {
        int shared = 0;   // the store's total of the window at the last sync, this process's part included
        int inFlight = 0; // taken from pending by a write that has not finished
        int pending = 0;  // admitted here since, not yet in the store
        bool syncing = false;
        qint64 syncedAt = never; // ms since the epoch on the store's clock
        qint64 lastSeen = 0;

        int estimate() const { return shared + inFlight + pending; }
    };

    /** Reads the total of the window of `userId` from the store; with writePending first records
     *  every user's pending requests and reads their totals too, in one transaction. The lock is
     *  released meanwhile; `userId`'s entry as it stands afterwards. Users are written in the order
     *  of their ids. A write the store could not take now (Store::transactionIfFree: a lock, a
     *  deadlock or serialisation conflict, a cancelled statement) keeps the pending requests for the
     *  next write and lets the request go on; any other store failure is rethrown with them kept
     *  likewise. */
    Entry &sync(std::unique_lock<std::mutex> &lock, Store &store, const QString &userId, qint64 now,
                bool writePending);
    void forgetIdle(qint64 now);

    const int m_perMinute;
    const int m_batch;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_users;
    qint64 m_lastWrite = never;
    qint64 m_lastSweep = never;
};

} // namespace mirovel::backend
