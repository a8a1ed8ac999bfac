#pragma once

#include "server/access_log.h"
#include "server/http_request_parser.h"
#include "server/server_settings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace mirovel::server {

class HttpConnection;
class PortalFront;
class ServicePool;

/** The HTTP/1.1 front: accepts connections (over TLS when the settings carry it), turns requests
 *  into service calls and logs them. Rate limits are the service's: it counts by the peer address
 *  handed over here, in the store, so several server processes share the counts. */
class HttpServer : public QObject
{
    Q_OBJECT
public:
    /** Data requests go to `pool`; the requests that hash a password to `authPool` when there is one,
     *  so that a flood of them cannot hold the threads that serve everyone's reads and writes. */
    HttpServer(ServerSettings settings, ServicePool &pool, const AccessLog &log,
               ServicePool *authPool = nullptr, QObject *parent = nullptr);
    ~HttpServer() override;

    /** Listens on the settings' address and port (0: any free port); false with errorString() on failure. */
    bool listen();
    quint16 port() const { return m_tcp->serverPort(); }
    QString errorString() const { return m_tcp->errorString(); }

    /** How long a TLS client may take from connecting to a finished handshake before it is closed. */
    void setHandshakeLimit(std::chrono::milliseconds limit);
    static constexpr std::chrono::seconds defaultHandshakeLimit{5};

    /** Where WebSocket upgrades of /realtime/v1/websocket go; without one they get the service's 404. */
    void setUpgradeHandler(std::function<void(QTcpSocket *socket, const QString &peer)> handler);

    /** Stops accepting; requests in hand are still answered. drained() follows when none is left. */
    void stopAccepting();
    int requestsInHand() const { return int(m_pending.size()); }

    /** At most this many open connections, and this many from one client address (realtime sockets
     *  included); more are closed at once. Behind a trusted proxy every connection comes from the proxy,
     *  so only the total applies there. */
    static constexpr int maxConnections = 2048;
    static constexpr int maxConnectionsPerAddress = 64;
    int connectionCount() const { return m_connections; }
    /** Lowers the number of connections taken at once (tests). */
    void setMaxConnections(int count) { m_maxConnections = count; }

    /** Shortens the idle, head and body times of connections accepted from now on (tests). */
    void setConnectionTimes(std::chrono::milliseconds idle, std::chrono::milliseconds head,
                            std::chrono::milliseconds body);

signals:
    void drained();

private:
    struct Pending
    {
        QPointer<HttpConnection> connection;
        QElapsedTimer clock;
        QDateTime received;
        QByteArray method;
        QByteArray target;
        QString peer;
        bool keepAlive = true;
        QByteArray origin;
    };

    void acceptSoon();
    void accept();
    /** Gives back the slot a connection (or the realtime socket it became) held. */
    void release(const QString &address);
    /** Closes the connections that have awaited a request head longest while they would hold more
     *  than half of the slots with the newcomer, so slow or silent clients from however many
     *  addresses never keep a newcomer out. */
    void makeRoomForNewcomer();
    void handleRequest(HttpConnection *connection, const HttpRequest &request);
    void answer(quint64 id, const backend::Response &response);
    void finishDirect(Pending pending, const backend::Response &response);
    QString clientAddress(HttpConnection *connection, const HttpRequest &request) const;
    void addCors(backend::Response &response, const QByteArray &origin) const;
    void checkDrained();

    ServerSettings m_settings;
    ServicePool &m_pool;
    ServicePool *m_authPool;
    const AccessLog &m_log;
    std::unique_ptr<QTcpServer> m_tcp; // a QSslServer when serving TLS
    QHash<quint64, Pending> m_pending;
    quint64 m_nextRequest = 1;
    int m_connections = 0;
    int m_maxConnections = maxConnections;
    QHash<QString, int> m_connectionsByAddress;
    QList<QPointer<HttpConnection>> m_httpConnections; // the open ones not handed over to realtime
    std::optional<std::array<std::chrono::milliseconds, 3>> m_connectionTimes;
    bool m_stopping = false;
    bool m_acceptQueued = false; // accept() is due on the event loop's next turn
    std::function<void(QTcpSocket *, const QString &)> m_upgrade;
    std::unique_ptr<PortalFront> m_portal; // the customer page's routes
};

} // namespace mirovel::server
