#pragma once

#include "backend/request.h"
#include "backend/settings.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace mirovel::backend {
class Service;
class UserRateLimit;
} // namespace mirovel::backend

namespace mirovel::server {

/** Service threads, each with its own Service and store connection; requests go to the least busy one. */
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

    /** Hands the request to a service thread; finished(id, …) follows on this object's thread. */
    void submit(quint64 id, backend::Request request);

    int size() const { return int(m_workers.size()); }
    int inFlight() const;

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
    void shareNotificationsInProcess();
    void stop();

    struct Worker
    {
        QThread *thread = nullptr;
        QObject *context = nullptr;                // lives on the thread; queued calls run there
        std::unique_ptr<backend::Service> service; // created and destroyed on the thread
        std::atomic<int> inFlight{0};
    };
    std::vector<std::unique_ptr<Worker>> m_workers;
};

} // namespace mirovel::server
