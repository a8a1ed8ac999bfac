#pragma once

#include "server/http_request_parser.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>

class QTcpSocket;

namespace mirovel::server {

/** One client socket: reads requests one at a time, writes their answers in order, closes when idle or
 *  when a request is slower to arrive than its deadlines allow. */
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    /** Takes ownership of the socket. */
    HttpConnection(QTcpSocket *socket, qint64 maxBodyBytes, QObject *parent = nullptr);
    ~HttpConnection() override;

    quint64 id() const { return m_id; }
    QString peerAddress() const;
    /** The socket's peer address as the server counts and logs it (IPv4 addresses mapped into IPv6 as
     *  plain IPv4). */
    static QString addressOf(const QTcpSocket &socket);

    /** Writes the answer to the request in hand; then reads the next one, or closes when told to. */
    void respond(const QByteArray &bytes, bool keepAlive);
    /** The same for an answer in two parts, written one after the other. */
    void respond(const QByteArray &head, const QByteArray &body, bool keepAlive);

    /** Whether the first request may be a WebSocket upgrade handed over whole. */
    void setUpgradeAllowed(bool allowed) { m_upgradeAllowed = allowed; }

    /** Hands the socket over for a WebSocket upgrade; this connection is then finished. */
    QTcpSocket *takeSocket();

    /** True while the connection holds its slot with a request head still to come: fresh (nothing
     *  sent yet) or part way through a head. Idle keep-alive connections and bodies under way are
     *  not counted. */
    bool isAwaitingHead() const
    {
        return m_socket && !m_busy && !m_closing &&
               (m_phase == Phase::Head || (m_phase == Phase::Idle && m_firstRequest));
    }
    /** Since when that head has been awaited: the connection's start for its first request, the head's
     *  first byte for a later one. */
    std::chrono::steady_clock::time_point headAwaitedSince() const { return m_headSince; }
    /** Closes the connection at once; what it had sent is dropped. */
    void abort();

    /** Seconds a connection may stay silent between requests. */
    static constexpr int idleSeconds = 60;
    /** Seconds from a request's first byte to the end of its head, and then to the end of its body. Each
     *  is counted once for the whole part, so a client sending a byte now and then cannot hold the
     *  connection longer. */
    static constexpr int headSeconds = 15;
    static constexpr int bodySeconds = 60;

    /** Shortens the three limits (tests). */
    void setLimits(std::chrono::milliseconds idle, std::chrono::milliseconds head,
                   std::chrono::milliseconds body);

signals:
    void requestReceived(mirovel::server::HttpConnection *connection,
                         const mirovel::server::HttpRequest &request);
    /** The request was refused while it was read (malformed, too large); the answer is already on its way. */
    void requestRefused(mirovel::server::HttpConnection *connection,
                        const mirovel::server::HttpRequest &partial, int status);
    void upgradeRequested(mirovel::server::HttpConnection *connection);
    void closed(mirovel::server::HttpConnection *connection);

private:
    void readMore();
    void processBuffer();
    void closeAfterWrite();
    /** Starts the one timer for what the connection is now waiting for. */
    void waitFor(std::chrono::milliseconds limit);

    enum class Phase { Idle, Head, Body, AtService };

    QTcpSocket *m_socket;
    HttpRequestParser m_parser;
    QByteArray m_buffer;
    QTimer m_deadline; // ends the connection when the phase's time is up
    Phase m_phase = Phase::Idle;
    std::chrono::milliseconds m_idleLimit{idleSeconds * 1000};
    std::chrono::milliseconds m_headLimit{headSeconds * 1000};
    std::chrono::milliseconds m_bodyLimit{bodySeconds * 1000};
    std::chrono::steady_clock::time_point m_headSince = std::chrono::steady_clock::now();
    quint64 m_id;
    bool m_busy = false; // a request is with the service; the next waits in the buffer
    bool m_closing = false;
    bool m_firstRequest = true;
    bool m_upgradeAllowed = false;
};

} // namespace mirovel::server
