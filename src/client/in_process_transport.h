#pragma once

#include "backend/settings.h"
#include "client/transport.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <functional>

namespace mirovel::backend {
class Service;
}

namespace mirovel::client {

class PendingAnswer;
class RealtimeSocket;
class ServiceHost;

/** The embedded service: a backend::Service on its own thread with its own store connection.
 *  Requests go over as queued calls; answers come back on the thread that sent them. */
class InProcessTransport : public QObject, public Transport
{
    Q_OBJECT

public:
    /** Starts the thread and opens the service there (migrations included) without waiting:
     *  the first requests queue behind the start. A service that fails to start answers every
     *  request with NetworkError. */
    explicit InProcessTransport(backend::Settings settings, QObject *parent = nullptr);
    /** Stops the service and its thread; calls still waiting get NetworkError at their limit. */
    ~InProcessTransport() override;

    QCoro::Task<backend::Response> send(backend::Request request, std::chrono::milliseconds limit) override;
    std::unique_ptr<RealtimeSocket> openRealtime() override;

    /** Runs work on the service thread with the service, for set-up and checks that have no
     *  request of their own. Its exceptions come back as ClientError. */
    QCoro::Task<Json> onServiceThread(std::function<Json(backend::Service &)> work,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));

    /** Internal: what a job on the service thread produced. */
    struct Outcome;
    /** Internal: the in-process sockets' side of their connections. */
    void forgetSocket(quint64 id);
    void socketOpened(quint64 id);
    void socketFrame(quint64 id, const mirovel::Json &frame);
    void socketClosed(quint64 id, const QString &reason);

private:
    /** Runs an answer's outside step on a pool thread; the step that completes the answer. When the
     *  caller stops waiting first, that step still runs on the host's thread once the outside step
     *  ends, so what it writes (a post's published channels, a reading's cost) is not lost. */
    static QCoro::Task<std::function<backend::Response()>>
    waitOutside(std::function<std::function<backend::Response()>()> outside, std::chrono::milliseconds limit,
                ServiceHost *host);
    /** What is left of a call's time; TimeoutError when nothing is. */
    static std::chrono::milliseconds remainingOf(std::chrono::steady_clock::time_point deadline,
                                                 std::chrono::milliseconds limit);
    QCoro::Task<Outcome> dispatch(std::function<Outcome(ServiceHost &)> job, std::chrono::milliseconds limit);
    void deliver(quint64 id, const std::shared_ptr<Outcome> &outcome);

    QThread m_thread;
    ServiceHost *m_host; // lives on m_thread, deleted there when it finishes
    QHash<quint64, QPointer<PendingAnswer>> m_pending;
    QHash<quint64, QPointer<RealtimeSocket>> m_sockets;
    quint64 m_nextId = 0; // ids of calls and sockets
};

} // namespace mirovel::client
