#pragma once

#include "server/access_log.h"
#include "server/server_settings.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace mirovel::backend {
class Service;
}

namespace mirovel::server {

class HttpServer;
class RealtimeFront;
class ServicePool;

/** The whole server: service threads, the HTTP front and the realtime WebSocket front on one port. */
class Server : public QObject
{
    Q_OBJECT
public:
    /** Opens the services (throws std::runtime_error when the store cannot be opened). */
    Server(const ServerSettings &settings, const AccessLog &log, QObject *parent = nullptr);
    ~Server() override;

    /** Listens on the settings' address and port; false with errorString() on failure. */
    bool listen();
    quint16 port() const;
    QString errorString() const;

    /** Stops taking connections, closes the realtime sockets (the apps reconnect to another server)
     *  and emits stopped() once the requests in hand are answered. */
    void stop();

    ServicePool &pool() { return *m_pool; }
    /** The threads that run the requests hashing a password; null on a private in-memory store,
     *  which one connection alone can reach (they share the pool then). */
    ServicePool *authPool() { return m_authPool.get(); }
    /** Threads of the auth pool: the hashing slots and two more for the work around the hashes. */
    static constexpr int authWorkers = 4;
    RealtimeFront &realtime() { return *m_realtime; }
    HttpServer &http() { return *m_http; }

signals:
    void stopped();

private:
    std::unique_ptr<ServicePool> m_pool;
    std::unique_ptr<ServicePool> m_authPool;
    std::unique_ptr<RealtimeFront> m_realtime;
    std::unique_ptr<HttpServer> m_http;
    /** Starts a timer that runs `work` on one service thread every `interval`; a round still running
     *  when the next is due lets that one pass. */
    QTimer *everyInterval(std::chrono::seconds interval, std::function<void(backend::Service &)> work);

    QTimer *m_expiry = nullptr;     // the hourly expiry of offers past their validity
    QTimer *m_mailSender = nullptr; // the operators' queued mail, every few seconds
    QTimer *m_social = nullptr;     // the social publisher's round, every minute, when configured
};

} // namespace mirovel::server
