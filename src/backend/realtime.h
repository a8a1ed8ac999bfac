#pragma once

#include "engine/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

Q_DECLARE_METATYPE(mirovel::Json)

namespace mirovel::backend {

/** What an access token stands for, as far as realtime needs it. */
struct RealtimeGrant
{
    QString userId;
    QString sessionId;
    QDateTime expiresAt;
};

/** Resolves an access token: nothing for an unknown token or a revoked session;
 *  an expired token still resolves, with its expiry, so the hub can give it grace. */
using RealtimeTokenCheck = std::function<std::optional<RealtimeGrant>(const QString &accessToken)>;

class Realtime;

/** One client socket of the hub. The client sends frames with send(); the hub's
 *  replies, change events and close notices arrive through frame(). The same
 *  object serves the in-process client (over a queued connection) and the
 *  WebSocket server. */
class RealtimeConnection : public QObject
{
    Q_OBJECT
public:
    bool isOpen() const { return m_open; }

public slots:
    // Slots, so that a client on another thread can call them through a queued invocation.
    /** Handles one client frame {"topic","event","payload","ref"}. */
    void send(const mirovel::Json &frame);
    /** Ends the connection from the client's side; the hub forgets it. */
    void disconnectFromHub();

signals:
    void frame(const mirovel::Json &frame);
    /** The hub closed the socket (silent for too long) or the client left it. */
    void closed();

private:
    friend class Realtime;
    explicit RealtimeConnection(Realtime *hub);

    /** A joined channel, bound on the service to the caller whose token joined it. */
    struct Subscription
    {
        QString topic;
        QString userId;
        QString sessionId;
        QString accessToken;
        QDateTime expiresAt;
    };

    void reply(const Json &request, const Json &payload);
    void join(const Json &request);
    void leave(const Json &request);
    void renewToken(const Json &request);
    void closeTopic(const QString &topic, const char *reason);
    void shut();

    Realtime *m_hub;
    QList<Subscription> m_subscriptions;
    QDateTime m_lastHeard;
    bool m_open = true;
};

/** The realtime hub: channels of inserted notifications, delivered once per live
 *  subscription after their transaction has committed. */
class Realtime : public QObject
{
    Q_OBJECT
public:
    /** `clock` is the service's clock (the store's), so tests can move time. */
    Realtime(RealtimeTokenCheck checkToken, std::function<QDateTime()> clock, QObject *parent = nullptr);

    /** A new connection, owned by the hub until it is closed. */
    RealtimeConnection *connect();

    /** Sends an inserted `notifications` row to its recipient's subscriptions.
     *  Call only after the insert has committed. */
    void notifyInserted(const Json &notificationRow);
    /** notifyInserted() for every row of one committed write, which then go together to the delivery
     *  outside the app, if one is set (the push gateway). */
    void notifyCommitted(const QList<Json> &notificationRows);
    /** Where the rows of each committed write go beyond the open apps. */
    void setOutsideDelivery(std::function<void(const QList<Json> &rows)> deliver);

    /** Hands every row given to notifyInserted on as well, to the hubs of other services on the same
     *  database (other threads and server processes), which receive it through deliverForwarded. */
    void setForwarder(std::function<void(const Json &row)> forward);
    /** Sends a row that another service inserted and forwarded; it is not forwarded again. */
    void deliverForwarded(const Json &row);

    /** Closes, at once, every channel joined with a token of that session (sign-out, theft). */
    void sessionRevoked(const QString &sessionId);

    /** Closes silent sockets and channels whose token died: runs every few
     *  seconds on its own; public so tests can run it after moving the clock. */
    void sweep();

    int connectionCount() const { return int(m_connections.size()); }

    static constexpr int kSilentSeconds = 60;       // a socket without any frame for this long is closed
    static constexpr int kExpiredGraceSeconds = 60; // an expired token without a new one, then close

private:
    friend class RealtimeConnection;
    void forget(RealtimeConnection *connection);
    void deliver(const Json &row);

    RealtimeTokenCheck m_checkToken;
    std::function<QDateTime()> m_clock;
    QList<QPointer<RealtimeConnection>> m_connections;
    QTimer m_sweepTimer;
    std::function<void(const Json &)> m_forward;
    std::function<void(const QList<Json> &)> m_outside;
};

} // namespace mirovel::backend
