#pragma once

#include <QObject>
#include <QWebSocketServer>

class QTcpSocket;
class QWebSocket;

namespace mirovel::server {

class ServicePool;

/** The WebSocket side of realtime: each socket is tied to one connection of a service's realtime hub,
 *  and JSON frames travel between them as text messages. */
class RealtimeFront : public QObject
{
    Q_OBJECT
public:
    /** publishableKey: when not empty, the upgrade's "apikey" query value must equal it. */
    RealtimeFront(ServicePool &pool, QString publishableKey, QObject *parent = nullptr);
    ~RealtimeFront() override;

    /** Takes a socket whose first bytes are an upgrade request for the realtime path; owns it from here. */
    void takeUpgrade(QTcpSocket *socket);

    int socketCount() const { return m_sockets; }

    /** Closes every realtime socket as "going away"; the apps reconnect and join again. */
    void closeAll();

    /** Largest frame accepted from a client; joins and heartbeats are a few hundred bytes. */
    static constexpr qint64 maxFrameBytes = 64 * 1024;

private:
    void accept();
    void attach(QWebSocket *socket);

    ServicePool &m_pool;
    QString m_publishableKey;
    QWebSocketServer m_server;
    int m_sockets = 0;
    int m_nextWorker = 0;
};

} // namespace mirovel::server
