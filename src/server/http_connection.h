#pragma once

#include "server/http_request_parser.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace mirovel::server {

/** One client socket: reads requests one at a time, writes their answers in order, closes when idle. */
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    /** Takes ownership of the socket. */
    HttpConnection(QTcpSocket *socket, qint64 maxBodyBytes, QObject *parent = nullptr);
    ~HttpConnection() override;

    quint64 id() const { return m_id; }
    QString peerAddress() const;

    /** Writes the answer to the request in hand; then reads the next one, or closes when told to. */
    void respond(const QByteArray &bytes, bool keepAlive);

    /** Whether the first request may be a WebSocket upgrade handed over whole. */
    void setUpgradeAllowed(bool allowed) { m_upgradeAllowed = allowed; }

    /** Hands the socket over for a WebSocket upgrade; this connection is then finished. */
    QTcpSocket *takeSocket();

    /** Seconds a connection may stay silent between requests, and may take to send one. */
    static constexpr int idleSeconds = 60;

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

    QTcpSocket *m_socket;
    HttpRequestParser m_parser;
    QByteArray m_buffer;
    QTimer m_idle;
    quint64 m_id;
    bool m_busy = false; // a request is with the service; the next waits in the buffer
    bool m_closing = false;
    bool m_firstRequest = true;
    bool m_upgradeAllowed = false;
};

} // namespace mirovel::server
