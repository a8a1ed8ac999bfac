#include "server/http_connection.h"

#include "server/http_response.h"

#include <QAtomicInteger>
#include <QTcpSocket>

namespace mirovel::server {

namespace {

QAtomicInteger<quint64> s_nextId(1);

const QByteArray realtimeRequestLine = QByteArrayLiteral("GET /realtime/v1/websocket");

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, qint64 maxBodyBytes, QObject *parent)
    : QObject(parent), m_socket(socket), m_parser(maxBodyBytes), m_id(s_nextId.fetchAndAddRelaxed(1))
{
    m_socket->setParent(this);
    // An answer leaves as its head and then its body. Held back by Nagle's algorithm, the body's last
    // segment waited for the client to acknowledge the head, which a client delays by up to 40 ms: a
    // read of a few dozen rows took 44 ms instead of one.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // Only a connection with nothing at the service is dropped; a slow answer is not the client's fault.
        if (!m_busy && m_socket)
            m_socket->abort();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::readMore);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit closed(this); });
    waitFor(m_idleLimit);
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::readMore, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::setLimits(std::chrono::milliseconds idle, std::chrono::milliseconds head,
                               std::chrono::milliseconds body)
{
    m_idleLimit = idle;
    m_headLimit = head;
    m_bodyLimit = body;
    if (m_phase == Phase::Idle)
        waitFor(m_idleLimit);
}

void HttpConnection::waitFor(std::chrono::milliseconds limit)
{
    m_deadline.start(limit);
}

QString HttpConnection::peerAddress() const
{
    return m_socket ? addressOf(*m_socket) : QHostAddress().toString();
}

QString HttpConnection::addressOf(const QTcpSocket &socket)
{
    QHostAddress address = socket.peerAddress();
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    return address.toString();
}

void HttpConnection::readMore()
{
    if (!m_socket || m_closing)
        return;
    // A WebSocket upgrade is recognised from the first request's line, before any byte is taken,
    // so the WebSocket side reads the handshake itself.
    if (m_upgradeAllowed && m_firstRequest && m_buffer.isEmpty()) {
        const QByteArray head = m_socket->peek(realtimeRequestLine.size());
        if (head == realtimeRequestLine) {
            emit upgradeRequested(this);
            return;
        }
        if (realtimeRequestLine.startsWith(head))
            return; // too few bytes to tell yet
    }
    m_buffer += m_socket->readAll();
    processBuffer();
}

void HttpConnection::processBuffer()
{
    if (m_busy || m_closing || m_buffer.isEmpty())
        return;
    const ParseResult result = m_parser.parseMore(m_buffer);
    switch (result.state) {
    case ParseResult::State::Incomplete:
        // Each part's time starts once, when the part starts: with the request's first byte, and when
        // its head is complete.
        if (m_phase == Phase::Idle || m_phase == Phase::AtService) {
            if (!m_firstRequest)
                m_headSince = std::chrono::steady_clock::now();
            m_phase = Phase::Head;
            waitFor(m_headLimit);
        }
        if (m_phase == Phase::Head && m_parser.hasHead()) {
            m_phase = Phase::Body;
            waitFor(m_bodyLimit);
        }
        return;
    case ParseResult::State::Failed: {
        // The rest of the stream cannot be framed any more: answer and close.
        m_closing = true;
        m_socket->write(serializeResponse(result.failure->response(), false, false));
        emit requestRefused(this, result.request, result.failure->status());
        closeAfterWrite();
        return;
    }
    case ParseResult::State::Complete:
        m_buffer.remove(0, result.consumed);
        m_busy = true;
        m_phase = Phase::AtService;
        m_deadline.stop();
        m_firstRequest = false;
        emit requestReceived(this, result.request);
        return;
    }
}

void HttpConnection::respond(const QByteArray &bytes, bool keepAlive)
{
    respond(bytes, QByteArray(), keepAlive);
}

void HttpConnection::respond(const QByteArray &head, const QByteArray &body, bool keepAlive)
{
    if (!m_socket)
        return;
    // Both parts wait in the socket's buffer and leave together when the loop next runs; a large
    // body is kept there as it is (shared), not copied.
    m_socket->write(head);
    if (!body.isEmpty())
        m_socket->write(body);
    m_busy = false;
    if (!keepAlive) {
        m_closing = true;
        closeAfterWrite();
        return;
    }
    m_phase = Phase::Idle;
    waitFor(m_idleLimit);
    processBuffer();
}

void HttpConnection::closeAfterWrite()
{
    m_buffer.clear();
    m_socket->disconnectFromHost(); // waits for the written bytes, then closes
}

void HttpConnection::abort()
{
    if (m_socket)
        m_socket->abort();
}

QTcpSocket *HttpConnection::takeSocket()
{
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    m_deadline.stop();
    socket->disconnect(this);
    socket->setParent(nullptr);
    return socket;
}

} // namespace mirovel::server
