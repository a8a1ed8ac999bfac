#pragma once

#include "backend/request.h"
#include "backend/settings.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThread;

namespace mirovel::backend {
class Service;
class UserRateLimit;
} // namespace mirovel::backend

namespace mirovel::server {

/** Service threads, each with its own Service and store connection, each serving one request at a
 *  time. Requests wait in one line per caller (Auth::requestOwner) and a thread coming free takes
 *  the next request of the caller whose companies have the fewest under way, then of the caller with
 *  the fewest under way (the longest waiting among equals). A caller starts another request only
 *  while more threads are free than it has under way, and the requests of one company (all its
 *  members together, Auth::requestCompanies) hold at most half of the threads: so one caller's or one
 *  company's slow requests (wide searches, writes waiting for a lock) never take every thread, and
 *  every other company is served by the rest. A request's time runs from its arrival here, so one
 *  that waited long for its turn is cut at its time all the same. */
class ServicePool : public QObject
{
    Q_OBJECT
public:
    /** Starts the threads (named "<name>-<n>") and opens every service (migrations run on the
     *  first); the services count their users' requests together in `requestLimit` (none when null).
     *  Throws std::runtime_error when a store cannot be opened. */
    ServicePool(const backend::Settings &settings, int workers,
                std::shared_ptr<backend::UserRateLimit> requestLimit, QObject *parent = nullptr,
                const QString &name = QStringLiteral("service"));
    ~ServicePool() override;

    /** Hands the request to a service thread when its caller's turn comes; finished(id, …) follows
     *  on this object's thread. Thread-safe. */
    void submit(quint64 id, backend::Request request);

    int size() const { return int(m_workers.size()); }
    /** The threads the requests of one company may hold at once: half of them, at least one. */
    int companyShare() const { return std::max(1, size() / 2); }

    /** No request waiting for its turn starts from here on (they are dropped with the pool); those
     *  under way finish. For a server that is going away: what it still hands over runs at once. */
    void stopTurns();

    /** Runs work on the least busy service's thread, later, without waiting; counted as a request in
     *  hand while it runs. */
    void run(std::function<void(backend::Service &)> work);

    /** Runs work on the thread of the service with that index, later, without waiting. */
    void post(int index, std::function<void(backend::Service &)> work);

    /** Runs work on the thread of the service with that index and waits for it; for start-up and tests. */
    void runOn(int index, const std::function<void(backend::Service &)> &work);

    /** Hands the notifications this pool's services insert to every service of `subscribers` too,
     *  where the store does not share them by itself (SQLite): the realtime sockets live there. */
    void forwardNotificationsTo(ServicePool &subscribers);

signals:
    void finished(quint64 id, const mirovel::backend::Response &response);

private:
    struct Worker
    {
        QThread *thread = nullptr;
        QObject *context = nullptr;                // lives on the thread; queued calls run there
        std::unique_ptr<backend::Service> service; // created and destroyed on the thread
        std::atomic<int> inFlight{0};              // requests and run() work in hand
    };
    /** A request waiting for a thread. */
    struct Queued
    {
        quint64 id = 0;
        backend::Request request;
        std::chrono::steady_clock::time_point hashWaitEnds;
        quint64 arrival = 0; // order of arrival in the pool
    };
    /** One caller's requests: those waiting, in order, how many are under way, and the companies
     *  they count against. */
    struct Line
    {
        std::deque<Queued> waiting;
        int running = 0;
        std::optional<QStringList> companies; // none while the caller is not known
    };
    struct Start
    {
        Worker *worker = nullptr;
        QString caller;
        QStringList companies; // counted while it runs
        bool counted = false;  // against its companies; not yet when the caller is not known
        Queued queued;
    };

    void shareNotificationsInProcess();
    void stop();
    /** Hands free threads the requests whose turn it is; m_lock held. */
    void startTurnsLocked();
    /** The most requests under way of any of these companies; m_lock held. */
    int companyLoadLocked(const std::optional<QStringList> &companies) const;
    /** Counts the request against its companies while it runs; m_lock held. */
    void countLocked(Start &start, const QStringList &companies);
    /** On the request's thread, for a caller not yet known: reads its companies and counts the
     *  request against them; false when one of them holds its share already, the request then back
     *  in its line and the thread free. */
    bool identify(Start &start);
    /** Runs a request on its thread, then hands the thread on to the next turn. */
    void hand(Start start);

    std::vector<std::unique_ptr<Worker>> m_workers;
    QString m_databaseKey;
    QString m_publishableKey;
    std::mutex m_lock;
    QHash<QString, Line> m_lines;         // by caller; a line is dropped when empty and idle
    QHash<QString, int> m_companyRunning; // requests under way by company; dropped at zero
    std::vector<Worker *> m_free;
    quint64 m_arrivals = 0;
    bool m_stopping = false;
};

} // namespace mirovel::server
