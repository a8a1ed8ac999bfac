#include "client/in_process_transport.h"

#include "backend/realtime.h"
#include "backend/service.h"
#include "client/errors.h"

#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>

namespace mirovel::client {

/** What a job on the service thread produced. */
struct InProcessTransport::Outcome
{
    backend::Response response;
    Json value;
    QString failure;  // the service could not run the job: a NetworkError
    QString jobError; // a job of onServiceThread threw: a ClientError
};

/** Owns the service on its thread; created and destroyed there. */
class ServiceHost : public QObject
{
    Q_OBJECT

public:
    ~ServiceHost() override = default;

    void start(const backend::Settings &settings)
    {
        try {
            m_service = std::make_unique<backend::Service>(settings);
        } catch (const std::exception &error) {
            m_startError = QString::fromUtf8(error.what());
            qWarning("The embedded service could not start: %s", error.what());
            return;
        }
        // The operators' queued mail goes out from here, between the app's requests.
        auto *sender = new QTimer(this);
        sender->setInterval(std::chrono::seconds(3));
        connect(sender, &QTimer::timeout, this, [this] { m_service->deliverQueuedMail(); });
        sender->start();
        // The social publisher's round, while the app runs with the social settings.
        if (m_service->publishesSocialPosts()) {
            auto *publisher = new QTimer(this);
            publisher->setInterval(std::chrono::seconds(60));
            connect(publisher, &QTimer::timeout, this, [this] { m_service->runSocialRound(); });
            publisher->start();
        }
    }

    backend::Service *service() { return m_service.get(); }

    /** Completes an answer whose caller no longer waits for it: only what it writes counts. */
    void completeUnwatched(const std::function<backend::Response()> &finish)
    {
        if (!m_service)
            return;
        backend::Response response = m_service->complete(finish);
        if (const auto afterAnswer = std::exchange(response.afterAnswer, {}))
            afterAnswer();
    }
    const QString &startError() const { return m_startError; }

    /** The hub's connections of the in-process sockets, by socket id; only touched on this thread. */
    QHash<quint64, QPointer<backend::RealtimeConnection>> connections;

private:
    std::unique_ptr<backend::Service> m_service;
    QString m_startError;
};

/** The caller-side end of one call: signals once the answer is in. */
class PendingAnswer : public QObject
{
    Q_OBJECT

public:
    std::shared_ptr<InProcessTransport::Outcome> outcome;

signals:
    void ready();
};

/** The caller's end of an in-process realtime connection. Frames go to the hub's connection
 *  object through the service thread's queue, in order, so sending may start at once: the
 *  connection is created by the first job of that queue. */
class InProcessSocket : public RealtimeSocket
{
    Q_OBJECT

public:
    InProcessSocket(InProcessTransport *transport, ServiceHost *host, quint64 id)
        : m_transport(transport), m_host(host), m_id(id)
    {}

    ~InProcessSocket() override
    {
        if (!m_transport)
            return; // the service and its thread are gone already
        m_transport->forgetSocket(m_id);
        QMetaObject::invokeMethod(
            m_host,
            [host = m_host, id = m_id] {
                if (auto connection = host->connections.take(id))
                    connection->disconnectFromHub();
            },
            Qt::QueuedConnection);
    }

    void send(const Json &frame) override
    {
        if (!m_transport || m_closed)
            return;
        QMetaObject::invokeMethod(
            m_host,
            [host = m_host, id = m_id, frame] {
                if (auto connection = host->connections.value(id))
                    connection->send(frame);
            },
            Qt::QueuedConnection);
    }

    bool isOpen() const override { return m_open && !m_closed; }

    void markOpened()
    {
        m_open = true;
        emit opened();
    }

    void markClosed(const QString &reason)
    {
        if (m_closed)
            return;
        m_closed = true;
        emit closed(reason);
    }

    void receive(const Json &frame)
    {
        if (!m_closed)
            emit frameReceived(frame);
    }

private:
    QPointer<InProcessTransport> m_transport;
    ServiceHost *m_host;
    quint64 m_id;
    bool m_open = false;
    bool m_closed = false;
};

InProcessTransport::InProcessTransport(backend::Settings settings, QObject *parent)
    : QObject(parent), m_host(new ServiceHost)
{
    m_thread.setObjectName(QStringLiteral("mirovel-service"));
    m_host->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_host, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_host, [host = m_host, settings = std::move(settings)] { host->start(settings); },
        Qt::QueuedConnection);
}

InProcessTransport::~InProcessTransport()
{
    // The host (and with it the service and its store) is deleted on its own thread as the
    // thread finishes; answers it posts meanwhile are dropped with this object's events.
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<backend::Response> InProcessTransport::send(backend::Request request,
                                                        std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The job is a named local: GCC 12 destroys lambda temporaries of a co_await expression twice.
    std::function<Outcome(ServiceHost &)> job = [request = std::move(request)](ServiceHost &host) {
        Outcome result;
        if (backend::Service *service = host.service()) {
            result.response = service->begin(request);
            // Only the app's own user waits here, and timing tells them nothing new.
            if (const auto afterAnswer = std::exchange(result.response.afterAnswer, {}))
                afterAnswer();
        } else
            result.failure = QStringLiteral("The embedded service is not running: ") + host.startError();
        return result;
    };
    Outcome outcome = co_await dispatch(std::move(job), limit);
    // An answer that waits on an outside service (the language model) waits off the service's
    // thread, which serves the app's other requests meanwhile; only its completion goes back there.
    while (auto outside = std::exchange(outcome.response.outside, {})) {
        std::function<backend::Response()> finish =
            co_await waitOutside(std::move(outside), remainingOf(deadline, limit), m_host);
        if (std::chrono::steady_clock::now() >= deadline) {
            QMetaObject::invokeMethod(
                m_host, [host = m_host, finish] { host->completeUnwatched(finish); }, Qt::QueuedConnection);
            throw TimeoutError(limit);
        }
        std::function<Outcome(ServiceHost &)> completion = [finish = std::move(finish)](ServiceHost &host) {
            Outcome result;
            if (backend::Service *service = host.service())
                result.response = service->complete(finish);
            else
                result.failure = QStringLiteral("The embedded service is not running: ") + host.startError();
            return result;
        };
        outcome = co_await dispatch(std::move(completion), remainingOf(deadline, limit));
    }
    co_return std::move(outcome.response);
}

std::chrono::milliseconds InProcessTransport::remainingOf(std::chrono::steady_clock::time_point deadline,
                                                          std::chrono::milliseconds limit)
{
    const auto remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (remaining <= std::chrono::milliseconds(0))
        throw TimeoutError(limit);
    return remaining;
}

QCoro::Task<std::function<backend::Response()>>
InProcessTransport::waitOutside(std::function<std::function<backend::Response()>()> outside,
                                std::chrono::milliseconds limit, ServiceHost *host)
{
    using Finish = std::function<backend::Response()>;
    auto promise = std::make_shared<QPromise<Finish>>();
    QFuture<Finish> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, outside = std::move(outside)] {
        promise->addResult(outside());
        promise->finish();
    });
    if (!future.isFinished()) {
        QFutureWatcher<Finish> watcher;
        watcher.setFuture(future);
        const auto signalled = co_await qCoro(&watcher, &QFutureWatcherBase::finished, limit);
        if (!signalled && !future.isFinished()) {
            future.then(host, [host](const Finish &finish) { host->completeUnwatched(finish); });
            throw TimeoutError(limit);
        }
    }
    co_return future.result();
}

QCoro::Task<Json> InProcessTransport::onServiceThread(std::function<Json(backend::Service &)> work,
                                                      std::chrono::milliseconds limit)
{
    std::function<Outcome(ServiceHost &)> job = [work = std::move(work)](ServiceHost &host) {
        Outcome result;
        backend::Service *service = host.service();
        if (!service) {
            result.failure = QStringLiteral("The embedded service is not running: ") + host.startError();
            return result;
        }
        try {
            result.value = work(*service);
        } catch (const std::exception &error) {
            result.jobError = QString::fromUtf8(error.what());
        }
        return result;
    };
    Outcome outcome = co_await dispatch(std::move(job), limit);
    if (!outcome.jobError.isEmpty())
        throw ClientError(outcome.jobError);
    co_return std::move(outcome.value);
}

QCoro::Task<InProcessTransport::Outcome>
InProcessTransport::dispatch(std::function<Outcome(ServiceHost &)> job, std::chrono::milliseconds limit)
{
    auto answer = std::make_unique<PendingAnswer>();
    const quint64 id = ++m_nextId;
    m_pending.insert(id, answer.get());
    QPointer<InProcessTransport> self(this);

    // The job runs on the service thread; its outcome is posted back to this object, which
    // outlives the thread (the destructor waits for it), and matched to the call by id.
    InProcessTransport *transport = this;
    QMetaObject::invokeMethod(
        m_host,
        [host = m_host, transport, id, job = std::move(job)] {
            auto outcome = std::make_shared<Outcome>(job(*host));
            QMetaObject::invokeMethod(
                transport, [transport, id, outcome] { transport->deliver(id, outcome); },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);

    const auto signalled = co_await qCoro(answer.get(), &PendingAnswer::ready, limit);
    if (self)
        m_pending.remove(id); // a late answer finds no one waiting and is dropped
    if (!signalled || !answer->outcome) {
        if (!self)
            throw NetworkError(QStringLiteral("Connection closed: the embedded service stopped"));
        throw TimeoutError(limit);
    }
    if (!answer->outcome->failure.isEmpty())
        throw NetworkError(answer->outcome->failure);
    co_return std::move(*answer->outcome);
}

void InProcessTransport::deliver(quint64 id, const std::shared_ptr<Outcome> &outcome)
{
    PendingAnswer *answer = m_pending.take(id);
    if (!answer)
        return;
    answer->outcome = outcome;
    emit answer->ready();
}

std::unique_ptr<RealtimeSocket> InProcessTransport::openRealtime()
{
    const quint64 id = ++m_nextId;
    auto socket = std::make_unique<InProcessSocket>(this, m_host, id);
    m_sockets.insert(id, socket.get());

    // Created on the service thread; its signals reach this object (on the caller's thread)
    // as queued calls and are passed to the socket by id, so a socket deleted meanwhile
    // simply misses them.
    InProcessTransport *transport = this;
    QMetaObject::invokeMethod(
        m_host,
        [host = m_host, transport, id] {
            backend::Service *service = host->service();
            if (!service) {
                const QString reason =
                    QStringLiteral("The embedded service is not running: ") + host->startError();
                QMetaObject::invokeMethod(
                    transport, [transport, id, reason] { transport->socketClosed(id, reason); },
                    Qt::QueuedConnection);
                return;
            }
            backend::RealtimeConnection *connection = service->realtime().connect();
            host->connections.insert(id, connection);
            QObject::connect(connection, &backend::RealtimeConnection::frame, transport,
                             [transport, id](const Json &frame) { transport->socketFrame(id, frame); });
            QObject::connect(connection, &backend::RealtimeConnection::closed, transport, [transport, id] {
                transport->socketClosed(id, QStringLiteral("Connection closed"));
            });
            QMetaObject::invokeMethod(
                transport, [transport, id] { transport->socketOpened(id); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    return socket;
}

void InProcessTransport::forgetSocket(quint64 id)
{
    m_sockets.remove(id);
}

void InProcessTransport::socketOpened(quint64 id)
{
    if (auto *socket = static_cast<InProcessSocket *>(m_sockets.value(id).data()))
        socket->markOpened();
}

void InProcessTransport::socketFrame(quint64 id, const Json &frame)
{
    if (auto *socket = static_cast<InProcessSocket *>(m_sockets.value(id).data()))
        socket->receive(frame);
}

void InProcessTransport::socketClosed(quint64 id, const QString &reason)
{
    if (auto *socket = static_cast<InProcessSocket *>(m_sockets.value(id).data()))
        socket->markClosed(reason);
}

} // namespace mirovel::client

#include "in_process_transport.moc"
