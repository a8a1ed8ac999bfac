#pragma once

#include "engine/json.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

namespace mirovel::client {

class Client;
class RealtimeChannel;
class RealtimeSocket;

/** The client's one realtime connection and its channels: opens the socket on first use, keeps
 *  it alive with heartbeats, reconnects after a loss and rejoins the channels. */
class RealtimeHub : public QObject
{
    Q_OBJECT

public:
    explicit RealtimeHub(Client &client);
    ~RealtimeHub() override;

    RealtimeChannel *channel(const QString &topic);
    void remove(RealtimeChannel *channel);

    /** The token channels join with; empty when nobody is signed in. */
    QString accessToken() const;
    /** Passes a renewed token to the joined channels, and rejoins the ones the service closed. */
    void tokenChanged();

    /** Has the channel send its join now when the socket is open, else once it opens. */
    void join(RealtimeChannel *channel);
    /** Sends a frame with a new ref; returns the ref. */
    QString send(const QString &topic, const QString &event, const Json &payload);

private:
    void ensureSocket();
    void onOpened();
    void onFrame(const mirovel::Json &frame);
    void onClosed();
    void dropSocket();

    Client &m_client;
    std::unique_ptr<RealtimeSocket> m_socket;
    QHash<QString, RealtimeChannel *> m_channels; // owned
    QTimer m_heartbeat;
    QTimer m_reconnect;
    int m_reconnectAttempt = 0;
    quint64 m_ref = 0;
};

} // namespace mirovel::client
