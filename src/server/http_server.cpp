#include "server/http_server.h"

#include "backend/auth.h"
#include "server/http_connection.h"
#include "server/http_response.h"
#include "server/portal_front.h"
#include "server/service_pool.h"

#include <QSslServer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace mirovel::server {

HttpServer::HttpServer(ServerSettings settings, ServicePool &pool, const AccessLog &log,
                       ServicePool *authPool, QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_pool(pool), m_authPool(authPool), m_log(log)
{
    if (m_settings.tls) {
        // The TLS server hands a socket over only once its handshake is done. A client that sends
        // something other than a TLS greeting (plain HTTP), fails the handshake or stalls in it is
        // closed there, before a byte reaches the request parser or the access log.
        auto tls = std::make_unique<QSslServer>();
        tls->setSslConfiguration(*m_settings.tls);
        m_tcp = std::move(tls);
        setHandshakeLimit(defaultHandshakeLimit);
    } else {
        m_tcp = std::make_unique<QTcpServer>();
    }
    // Sockets still in their TLS handshake count as pending: at Qt's default of 30, thirty silent
    // clients would hold every other client off until their handshakes time out.
    m_tcp->setMaxPendingConnections(maxConnections);
    // Not newConnection: a TLS server signals that at the TCP accept, before the handshake.
    connect(m_tcp.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpServer::acceptSoon);
    connect(&m_pool, &ServicePool::finished, this, &HttpServer::answer);
    m_portal = std::make_unique<PortalFront>(m_pool);
    if (m_authPool)
        connect(m_authPool, &ServicePool::finished, this, &HttpServer::answer);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen()
{
    // Connections the system has completed wait here until this thread takes them. At Qt's default of
    // 50, a burst of connections (a few thousand slow heads opened at once) filled the queue, and a
    // newcomer's connection attempt was dropped and tried again by its system only a second later.
    m_tcp->setListenBacklogSize(maxConnections);
    return m_tcp->listen(m_settings.address, m_settings.port);
}

void HttpServer::setHandshakeLimit(std::chrono::milliseconds limit)
{
    if (auto *tls = qobject_cast<QSslServer *>(m_tcp.get()))
        tls->setHandshakeTimeout(int(limit.count()));
}

void HttpServer::setUpgradeHandler(std::function<void(QTcpSocket *, const QString &)> handler)
{
    m_upgrade = std::move(handler);
}

void HttpServer::stopAccepting()
{
    m_stopping = true;
    m_tcp->close();
    checkDrained();
}

void HttpServer::checkDrained()
{
    if (m_stopping && m_pending.isEmpty())
        emit drained();
}

void HttpServer::setConnectionTimes(std::chrono::milliseconds idle, std::chrono::milliseconds head,
                                    std::chrono::milliseconds body)
{
    m_connectionTimes = std::array{idle, head, body};
}

void HttpServer::release(const QString &address)
{
    --m_connections;
    const auto it = m_connectionsByAddress.find(address);
    if (it != m_connectionsByAddress.end() && --it.value() <= 0)
        m_connectionsByAddress.erase(it);
}

void HttpServer::makeRoomForNewcomer()
{
    std::vector<HttpConnection *> waiting;
    for (const QPointer<HttpConnection> &connection : std::as_const(m_httpConnections)) {
        if (connection && connection->isAwaitingHead())
            waiting.push_back(connection);
    }
    const size_t allowed = size_t(std::max(0, m_maxConnections / 2 - 1)); // the newcomer waits too
    if (waiting.size() <= allowed)
        return;
    const auto excess = std::ptrdiff_t(waiting.size() - allowed);
    std::partial_sort(waiting.begin(), waiting.begin() + excess, waiting.end(),
                      [](const HttpConnection *a, const HttpConnection *b) {
                          return a->headAwaitedSince() < b->headAwaitedSince();
                      });
    for (std::ptrdiff_t i = 0; i < excess; ++i)
        waiting[size_t(i)]->abort();
}

void HttpServer::acceptSoon()
{
    // Qt takes every connection the system has queued in one go and signals each one; they are taken
    // from its list on later turns of the event loop, a few per turn (see accept()).
    if (!std::exchange(m_acceptQueued, true))
        QMetaObject::invokeMethod(this, &HttpServer::accept, Qt::QueuedConnection);
}

void HttpServer::accept()
{
    m_acceptQueued = false;
    // A few per turn of the event loop, fewer than the heads awaited that makeRoomForNewcomer() keeps:
    // what the ones just taken have sent is read before more are taken. Taken all at once, a burst of
    // thousands of slow heads made a newcomer whose request had already arrived one of the oldest heads
    // awaited, and it was closed unread.
    const int perTurn = std::clamp(m_maxConnections / 2 - 1, 1, 64);
    for (int taken = 0; taken < perTurn; ++taken) {
        QTcpSocket *socket = m_tcp->nextPendingConnection();
        if (!socket)
            return;
        // One address may not take every slot: the others keep theirs whatever it opens.
        const QString address = HttpConnection::addressOf(*socket);
        const bool addressFull = !m_settings.service.trustProxy &&
                                 m_connectionsByAddress.value(address) >= maxConnectionsPerAddress;
        if (!m_stopping && !addressFull)
            makeRoomForNewcomer();
        if (m_stopping || m_connections >= m_maxConnections || addressFull) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        ++m_connectionsByAddress[address];
        auto *connection = new HttpConnection(socket, m_settings.service.maxBodyBytes(), this);
        m_httpConnections.append(connection);
        if (m_connectionTimes)
            connection->setLimits((*m_connectionTimes)[0], (*m_connectionTimes)[1], (*m_connectionTimes)[2]);
        // Without realtime an upgrade is read as an ordinary request and answered 404.
        connection->setUpgradeAllowed(bool(m_upgrade));
        connect(connection, &HttpConnection::requestReceived, this, &HttpServer::handleRequest);
        connect(connection, &HttpConnection::requestRefused, this,
                [this](HttpConnection *c, const HttpRequest &partial, int status) {
                    m_log.write({QDateTime::currentDateTimeUtc(), partial.method, partial.target, status, 0,
                                 c->peerAddress()});
                });
        connect(connection, &HttpConnection::closed, this, [this, address](HttpConnection *c) {
            m_httpConnections.removeOne(c);
            release(address);
            c->deleteLater();
        });
        connect(connection, &HttpConnection::upgradeRequested, this, [this, address](HttpConnection *c) {
            m_httpConnections.removeOne(c);
            const QString peer = c->peerAddress();
            QTcpSocket *socket = c->takeSocket();
            c->deleteLater();
            // A realtime socket keeps its slot until it closes (or is deleted unclosed), once.
            auto released = std::make_shared<bool>(false);
            const auto releaseOnce = [this, address, released] {
                if (!std::exchange(*released, true))
                    release(address);
            };
            connect(socket, &QAbstractSocket::disconnected, this, releaseOnce);
            connect(socket, &QObject::destroyed, this, releaseOnce);
            m_upgrade(socket, peer);
        });
    }
    if (m_tcp->hasPendingConnections())
        acceptSoon();
}

QString HttpServer::clientAddress(HttpConnection *connection, const HttpRequest &request) const
{
    if (m_settings.service.trustProxy) {
        // The proxy in front appends the address it saw last; earlier entries are the client's own claims.
        const QByteArrayList hops = request.header("x-forwarded-for").split(',');
        const QString last = QString::fromLatin1(hops.last().trimmed());
        if (!last.isEmpty() && !QHostAddress(last).isNull())
            return last;
    }
    return connection->peerAddress();
}

void HttpServer::addCors(backend::Response &response, const QByteArray &origin) const
{
    if (origin.isEmpty() || m_settings.service.webAppUrl.isEmpty())
        return;
    QByteArray allowed = m_settings.service.webAppUrl.toUtf8();
    while (allowed.endsWith('/'))
        allowed.chop(1);
    if (origin != allowed)
        return;
    response.headers.append({QByteArrayLiteral("Access-Control-Allow-Origin"), origin});
    response.headers.append({QByteArrayLiteral("Vary"), QByteArrayLiteral("Origin")});
    response.headers.append(
        {QByteArrayLiteral("Access-Control-Expose-Headers"), QByteArrayLiteral("Content-Range")});
}

void HttpServer::handleRequest(HttpConnection *connection, const HttpRequest &request)
{
    Pending pending;
    pending.connection = connection;
    pending.clock.start();
    pending.received = QDateTime::currentDateTimeUtc();
    pending.method = request.method;
    pending.target = request.target;
    pending.peer = clientAddress(connection, request);
    pending.keepAlive = request.keepAlive && !m_stopping;
    pending.origin = request.header("origin");

    if (request.method == "OPTIONS") {
        backend::Response response = backend::Response::empty(204);
        addCors(response, pending.origin);
        if (response.headers.isEmpty()) {
            finishDirect(std::move(pending), backend::ApiError::notFound().response());
            return;
        }
        response.headers.append({QByteArrayLiteral("Access-Control-Allow-Methods"),
                                 QByteArrayLiteral("GET, HEAD, POST, PATCH, PUT, DELETE")});
        response.headers.append(
            {QByteArrayLiteral("Access-Control-Allow-Headers"),
             QByteArrayLiteral("authorization, apikey, content-type, accept, prefer, x-client-info")});
        response.headers.append({QByteArrayLiteral("Access-Control-Max-Age"), QByteArrayLiteral("600")});
        finishDirect(std::move(pending), response);
        return;
    }

    if (PortalFront::handles(request)) {
        const QString peer = pending.peer;
        const quint64 id = m_nextRequest++;
        m_pending.insert(id, std::move(pending));
        m_portal->handle(request, peer,
                         [this, id](const backend::Response &response) { answer(id, response); });
        return;
    }

    backend::Request serviceRequest;
    try {
        serviceRequest = HttpRequestParser::toServiceRequest(request, pending.peer);
    } catch (const backend::ApiError &error) {
        finishDirect(std::move(pending), error.response());
        return;
    }
    ServicePool &pool = m_authPool && backend::Auth::hashesPassword(serviceRequest) ? *m_authPool : m_pool;
    const quint64 id = m_nextRequest++;
    m_pending.insert(id, std::move(pending));
    pool.submit(id, std::move(serviceRequest));
}

void HttpServer::finishDirect(Pending pending, const backend::Response &response)
{
    const quint64 id = m_nextRequest++;
    m_pending.insert(id, std::move(pending));
    answer(id, response);
}

void HttpServer::answer(quint64 id, const backend::Response &serviceResponse)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const Pending pending = it.value();
    m_pending.erase(it);
    backend::Response response = serviceResponse;
    addCors(response, pending.origin);
    const bool keepAlive = pending.keepAlive && !m_stopping;
    if (pending.connection) {
        const SerializedResponse bytes =
            serializeResponseParts(response, keepAlive, pending.method == "HEAD");
        pending.connection->respond(bytes.head, bytes.body, keepAlive);
    }
    m_log.write({pending.received, pending.method, pending.target, response.status,
                 double(pending.clock.nsecsElapsed()) / 1e6, pending.peer});
    checkDrained();
}

} // namespace mirovel::server
