#include "server/service_pool.h"

#include "backend/auth.h"
#include "backend/crypto.h"
#include "backend/realtime.h"
#include "backend/service.h"
#include "backend/store.h"

#include <QThread>
#include <exception>
#include <optional>
#include <stdexcept>

namespace mirovel::server {

ServicePool::ServicePool(const backend::Settings &settings, int workers,
                         std::shared_ptr<backend::UserRateLimit> requestLimit, QObject *parent,
                         const QString &name)
    : QObject(parent)
{
    // Every connection to an in-memory SQLite store has a database of its own.
    if (settings.db == QLatin1String("sqlite::memory:"))
        workers = 1;
    for (int i = 0; i < std::max(1, workers); ++i) {
        auto worker = std::make_unique<Worker>();
        worker->thread = new QThread;
        worker->thread->setObjectName(QStringLiteral("%1-%2").arg(name).arg(i));
        worker->context = new QObject;
        worker->context->moveToThread(worker->thread);
        worker->thread->start();
        m_workers.push_back(std::move(worker));
    }
    // One after the other: the first brings the database to the current layout, the others find it there.
    for (int i = 0; i < size(); ++i) {
        Worker *worker = m_workers[size_t(i)].get();
        std::exception_ptr failure;
        QMetaObject::invokeMethod(
            worker->context,
            [&] {
                try {
                    worker->service = std::make_unique<backend::Service>(settings, requestLimit);
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure) {
            stop(); // the destructor does not run when the constructor throws
            std::rethrow_exception(failure);
        }
    }
    m_databaseKey = m_workers.front()->service->store().databaseKey();
    m_publishableKey = settings.publishableKey;
    for (const auto &worker : m_workers)
        m_free.push_back(worker.get());
    shareNotificationsInProcess();
}

void ServicePool::shareNotificationsInProcess()
{
    // Stores with messages (PostgreSQL) share new notifications between all their connections, this
    // pool's included. A SQLite file has none: the threads of this pool hand them to each other here,
    // so a realtime socket gets its inserts whichever thread wrote them.
    if (size() < 2)
        return;
    for (int i = 0; i < size(); ++i) {
        runOn(i, [this, i](backend::Service &service) {
            if (service.store().hasMessages())
                return;
            service.realtime().setForwarder([this, i](const Json &row) {
                for (int other = 0; other < size(); ++other) {
                    if (other != i)
                        post(other, [row](backend::Service &peer) { peer.realtime().deliverForwarded(row); });
                }
            });
        });
    }
}

void ServicePool::forwardNotificationsTo(ServicePool &subscribers)
{
    for (int i = 0; i < size(); ++i) {
        runOn(i, [&subscribers](backend::Service &service) {
            if (service.store().hasMessages())
                return;
            service.realtime().setForwarder([&subscribers](const Json &row) {
                for (int other = 0; other < subscribers.size(); ++other)
                    subscribers.post(
                        other, [row](backend::Service &peer) { peer.realtime().deliverForwarded(row); });
            });
        });
    }
}

ServicePool::~ServicePool()
{
    stop();
}

void ServicePool::stopTurns()
{
    const std::lock_guard guard(m_lock);
    m_stopping = true;
}

void ServicePool::stop()
{
    stopTurns();
    for (auto &worker : m_workers) {
        if (!worker->thread)
            continue;
        // The service's connection belongs to its thread, so it is closed there.
        QMetaObject::invokeMethod(
            worker->context, [&] { worker->service.reset(); }, Qt::BlockingQueuedConnection);
        worker->context->deleteLater();
        worker->thread->quit();
        worker->thread->wait();
        delete worker->thread;
        worker->thread = nullptr;
    }
    m_workers.clear();
}

void ServicePool::submit(quint64 id, backend::Request request)
{
    // A password hash waits for a slot at most a fixed time from here, queueing included: a flood of
    // sign-ins gets quick refusals instead of a queue that grows without end.
    const auto arrived = std::chrono::steady_clock::now();
    const auto hashWaitEnds = arrived + backend::crypto::kHashSlotWait;
    if (!request.receivedAt)
        request.receivedAt = arrived;
    const QString caller = backend::Auth::requestOwner(request, m_databaseKey, m_publishableKey);
    std::optional<QStringList> companies = backend::Auth::requestCompanies(caller, m_databaseKey);
    const std::lock_guard guard(m_lock);
    Line &line = m_lines[caller];
    if (companies)
        line.companies = std::move(companies);
    line.waiting.push_back(Queued{id, std::move(request), hashWaitEnds, m_arrivals++});
    startTurnsLocked();
}

int ServicePool::companyLoadLocked(const std::optional<QStringList> &companies) const
{
    int load = 0;
    if (companies) {
        for (const QString &company : *companies)
            load = std::max(load, m_companyRunning.value(company));
    }
    return load;
}

void ServicePool::startTurnsLocked()
{
    // Requests are handed to their threads under the lock, so none reaches a thread after stop().
    const int share = companyShare();
    while (!m_stopping && !m_free.empty()) {
        // The caller whose companies have the fewest requests under way goes first, then the caller
        // with the fewest, then the one waiting longest. A caller takes a thread only while more are
        // free than it already holds, so the last free threads stay for callers who hold none; and
        // while none of its companies holds its share already, so other companies always have threads.
        const int free = int(m_free.size());
        auto chosen = m_lines.end();
        int chosenLoad = 0;
        for (auto it = m_lines.begin(); it != m_lines.end(); ++it) {
            const Line &line = it.value();
            if (line.waiting.empty() || line.running >= free)
                continue;
            const int load = companyLoadLocked(line.companies);
            if (load >= share)
                continue;
            if (chosen == m_lines.end() || load < chosenLoad ||
                (load == chosenLoad && (line.running < chosen->running ||
                                        (line.running == chosen->running &&
                                         line.waiting.front().arrival < chosen->waiting.front().arrival)))) {
                chosen = it;
                chosenLoad = load;
            }
        }
        if (chosen == m_lines.end())
            break;
        Start start;
        start.worker = m_free.back();
        m_free.pop_back();
        start.caller = chosen.key();
        start.queued = std::move(chosen->waiting.front());
        chosen->waiting.pop_front();
        ++chosen->running;
        if (chosen->companies)
            countLocked(start, *chosen->companies);
        hand(std::move(start));
    }
}

void ServicePool::countLocked(Start &start, const QStringList &companies)
{
    start.companies = companies;
    start.counted = true;
    for (const QString &company : companies)
        ++m_companyRunning[company];
}

bool ServicePool::identify(Start &start)
{
    // The service reads whose the request is (its session and memberships, which the process then
    // keeps), and the request counts against its companies from here on; when one of them already
    // holds its share, the request goes back to the head of its line and the thread to the others.
    const QStringList companies = start.worker->service->requestCompanies(start.queued.request);
    const std::lock_guard guard(m_lock);
    const auto line = m_lines.find(start.caller);
    line->companies = companies;
    if (m_stopping || companyLoadLocked(companies) < companyShare()) {
        countLocked(start, companies);
        return true;
    }
    line->waiting.push_front(std::move(start.queued));
    --line->running;
    m_free.push_back(start.worker);
    startTurnsLocked();
    return false;
}

void ServicePool::hand(Start start)
{
    start.worker->inFlight.fetch_add(1);
    QObject *context = start.worker->context;
    QMetaObject::invokeMethod(
        context,
        [this, start = std::move(start)]() mutable {
            // A caller not yet known to this process (its first request since the server started)
            // is told apart by its companies before its request takes the thread.
            if (!start.counted && !identify(start)) {
                start.worker->inFlight.fetch_sub(1);
                return;
            }
            backend::Response response = [&] {
                const backend::crypto::HashWaitLimit hashWait(start.queued.hashWaitEnds);
                return start.worker->service->handle(start.queued.request);
            }();
            const std::function<void()> afterAnswer = std::exchange(response.afterAnswer, {});
            // The pool outlives its threads (the destructor joins them), so this object is still there.
            QMetaObject::invokeMethod(
                this,
                [this, id = start.queued.id, response = std::move(response)] { emit finished(id, response); },
                Qt::QueuedConnection);
            if (afterAnswer)
                afterAnswer();
            start.worker->inFlight.fetch_sub(1);
            const std::lock_guard guard(m_lock);
            const auto line = m_lines.find(start.caller);
            if (--line->running == 0 && line->waiting.empty())
                m_lines.erase(line);
            for (const QString &company : start.companies) {
                const auto running = m_companyRunning.find(company);
                if (--*running == 0)
                    m_companyRunning.erase(running);
            }
            m_free.push_back(start.worker);
            startTurnsLocked();
        },
        Qt::QueuedConnection);
}

void ServicePool::run(std::function<void(backend::Service &)> work)
{
    Worker *chosen = m_workers.front().get();
    for (const auto &worker : m_workers) {
        if (worker->inFlight.load() < chosen->inFlight.load())
            chosen = worker.get();
    }
    chosen->inFlight.fetch_add(1);
    QMetaObject::invokeMethod(
        chosen->context,
        [chosen, work = std::move(work)] {
            if (chosen->service)
                work(*chosen->service);
            chosen->inFlight.fetch_sub(1);
        },
        Qt::QueuedConnection);
}

void ServicePool::runOn(int index, const std::function<void(backend::Service &)> &work)
{
    Worker *worker = m_workers.at(size_t(index)).get();
    QMetaObject::invokeMethod(
        worker->context, [&] { work(*worker->service); }, Qt::BlockingQueuedConnection);
}

void ServicePool::post(int index, std::function<void(backend::Service &)> work)
{
    Worker *worker = m_workers.at(size_t(index)).get();
    QMetaObject::invokeMethod(
        worker->context,
        [worker, work = std::move(work)] {
            if (worker->service) // gone once the pool stops
                work(*worker->service);
        },
        Qt::QueuedConnection);
}

} // namespace mirovel::server
