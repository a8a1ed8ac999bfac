#include "server/realtime_front.h"

#include "backend/json_input.h"
#include "backend/realtime.h"
#include "backend/service.h"
#include "server/service_pool.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <memory>

namespace mirovel::server {

namespace {

const QString realtimePath = QStringLiteral("/realtime/v1/websocket");

} // namespace

RealtimeFront::RealtimeFront(ServicePool &pool, QString publishableKey, QObject *parent)
    : QObject(parent), m_pool(pool), m_publishableKey(std::move(publishableKey)),
      m_server(QStringLiteral("mirovel-server"), QWebSocketServer::NonSecureMode)
{
    m_server.setMaxPendingConnections(1024);
    connect(&m_server, &QWebSocketServer::newConnection, this, &RealtimeFront::accept);
}

RealtimeFront::~RealtimeFront()
{
    // Work already handed to the service threads may still connect to the sockets; let it finish first.
    for (int i = 0; i < m_pool.size(); ++i)
        m_pool.runOn(i, [](backend::Service &) {});
}

void RealtimeFront::takeUpgrade(QTcpSocket *socket)
{
    // The WebSocket server reads the handshake from the untouched socket and answers it.
    m_server.handleConnection(socket);
}

void RealtimeFront::closeAll()
{
    for (QWebSocket *socket : findChildren<QWebSocket *>(QString(), Qt::FindDirectChildrenOnly))
        socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("server stopping"));
}

void RealtimeFront::accept()
{
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingFrameSize(maxFrameBytes);
        socket->setMaxAllowedIncomingMessageSize(maxFrameBytes);
        const QUrl url = socket->requestUrl();
        if (url.path() != realtimePath) {
            socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("not_found"));
            socket->deleteLater();
            continue;
        }
        if (!m_publishableKey.isEmpty() &&
            QUrlQuery(url).queryItemValue(QStringLiteral("apikey"), QUrl::FullyDecoded) != m_publishableKey) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("bad_api_key"));
            socket->deleteLater();
            continue;
        }
        attach(socket);
    }
}

void RealtimeFront::attach(QWebSocket *socket)
{
    ++m_sockets;
    // The hub connection lives on one service thread; which one does not matter, because every hub
    // receives every committed notification.
    const int worker = m_nextWorker;
    m_nextWorker = (m_nextWorker + 1) % m_pool.size();
    auto hubConnection = std::make_shared<QPointer<backend::RealtimeConnection>>();
    QPointer<QWebSocket> guard(socket);

    m_pool.post(worker, [hubConnection, guard, socket](backend::Service &service) {
        backend::RealtimeConnection *connection = service.realtime().connect();
        *hubConnection = connection;
        // The socket lives on the front's thread: these connections are queued both ways, and the
        // socket's own lifetime ends them.
        QObject::connect(connection, &backend::RealtimeConnection::frame, socket, [guard](const Json &frame) {
            if (guard)
                guard->sendTextMessage(
                    QString::fromStdString(frame.dump(-1, ' ', false, Json::error_handler_t::replace)));
        });
        QObject::connect(connection, &backend::RealtimeConnection::closed, socket, [guard] {
            if (guard)
                guard->close(QWebSocketProtocol::CloseCodeNormal);
        });
    });

    const auto toHub = [this, worker,
                        hubConnection](std::function<void(backend::RealtimeConnection &)> work) {
        m_pool.post(worker, [hubConnection, work = std::move(work)](backend::Service &) {
            if (backend::RealtimeConnection *connection = hubConnection->data();
                connection && connection->isOpen())
                work(*connection);
        });
    };
    connect(socket, &QWebSocket::textMessageReceived, this, [socket, toHub](const QString &message) {
        const QByteArray text = message.toUtf8();
        // A frame nested deeper than the service reads anywhere is refused like any other non-object.
        Json frame = backend::jsonDepthWithin(text.constData(), text.constData() + text.size())
                         ? Json::parse(text.constData(), text.constData() + text.size(), nullptr, false)
                         : Json();
        if (!frame.is_object()) {
            socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported,
                          QStringLiteral("frames are JSON objects"));
            return;
        }
        toHub(
            [frame = std::move(frame)](backend::RealtimeConnection &connection) { connection.send(frame); });
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [socket](const QByteArray &) {
        socket->close(QWebSocketProtocol::CloseCodeDatatypeNotSupported,
                      QStringLiteral("frames are JSON text"));
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, worker, hubConnection] {
        --m_sockets;
        // The socket goes only after the service thread has let go of it, so its signal connections
        // are never made or used against a deleted socket.
        m_pool.post(worker, [hubConnection, socket](backend::Service &) {
            if (backend::RealtimeConnection *connection = hubConnection->data()) {
                QObject::disconnect(connection, nullptr, socket, nullptr);
                if (connection->isOpen())
                    connection->disconnectFromHub();
            }
            QMetaObject::invokeMethod(socket, &QObject::deleteLater, Qt::QueuedConnection);
        });
    });
}

} // namespace mirovel::server
