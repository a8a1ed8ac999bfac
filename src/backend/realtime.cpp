/*
 * Delivers new notification rows to live client connections and answers the clients' own frames. A
 * connection joins a topic with an access token, which the hub's token check turns into a user and
 * a session; deliver then sends a row to the subscriptions of that row's user. Answers and rows
 * both leave through the connection's frame signal. Requests refresh the time a connection was
 * last heard, and a repeating sweep uses that time and a fresh token check to close what has gone
 * silent, expired or been revoked.
 */
#include "backend/realtime.h"

#include "backend/json_text.h"
#include "backend/store.h"

#include <QLoggingCategory>

namespace mirovel::backend {

Q_LOGGING_CATEGORY(lcRealtime, "mirovel.backend.realtime")

namespace {

// A topic is this prefix plus the user's id: user u1 joins "notifications:u1" with the filter
// "user_id=eq.u1".
const QString kNotificationsTopic = QStringLiteral("notifications:");

Json ok()
{
    return Json{{"status", "ok"}};
}

Json refused(const char *reason)
{
    return Json{{"status", "error"}, {"reason", reason}};
}

} // namespace

RealtimeConnection::RealtimeConnection(Realtime *hub) : QObject(hub), m_hub(hub), m_lastHeard(hub->m_clock())
{}

void RealtimeConnection::send(const Json &request)
{
    if (!m_open)
        return;
    // Any frame counts as a sign of life, even one refused below, so an idle client stays
    // connected by sending heartbeats.
    m_lastHeard = m_hub->m_clock();
    // Frames come from the network; a malformed one is refused, never allowed
    // to throw out of a slot.
    try {
        const QString event = textOf(request, "event");
        if (event == QLatin1String("join"))
            join(request);
        else if (event == QLatin1String("leave"))
            leave(request);
        else if (event == QLatin1String("access_token"))
            renewToken(request);
        else if (event == QLatin1String("heartbeat"))
            reply(request, ok());
        else
            reply(request, refused("unsupported"));
    } catch (const std::exception &) {
        reply(request, refused("unsupported"));
    }
}

// Echoes the request's topic and ref so the client can match the answer, with null for what is
// absent. The object checks matter because the error path in send passes malformed requests here
// too.
void RealtimeConnection::reply(const Json &request, const Json &payload)
{
    const Json topic = request.is_object() && request.contains("topic") ? request["topic"] : Json();
    const Json ref = request.is_object() && request.contains("ref") ? request["ref"] : Json();
    emit frame(Json{{"topic", topic}, {"event", "reply"}, {"payload", payload}, {"ref", ref}});
}

void RealtimeConnection::join(const Json &request)
{
    const QString topic = textOf(request, "topic");
    const Json payload = request.value("payload", Json::object());
    // The token is checked before the topic and the feed, so a caller without a valid one hears
    // only "unauthorized". One that expires at this very moment is refused too.
    const auto grant = m_hub->m_checkToken(textOf(payload, "access_token"));
    if (!grant || grant->expiresAt <= m_hub->m_clock())
        return reply(request, refused("unauthorized"));
    if (!topic.startsWith(kNotificationsTopic))
        return reply(request, refused("unsupported"));

    // Exactly the one change feed the service offers: inserts of the caller's notifications.
    const Json changes = payload.is_object() ? payload.value("changes", Json()) : Json();
    if (!changes.is_array() || changes.size() != 1)
        return reply(request, refused("unsupported"));
    const Json &change = changes[0];
    static const QString filterPrefix = QStringLiteral("user_id=eq.");
    const QString filter = textOf(change, "filter");
    if (textOf(change, "event") != QLatin1String("INSERT") ||
        textOf(change, "schema") != QLatin1String("public") ||
        textOf(change, "table") != QLatin1String("notifications") || !filter.startsWith(filterPrefix))
        return reply(request, refused("unsupported"));

    // The filter is only checked: the rows sent are chosen by the token's user.
    if (topic.mid(kNotificationsTopic.size()) != grant->userId ||
        filter.mid(filterPrefix.size()) != grant->userId)
        return reply(request, refused("unauthorized"));

    // Joining a topic again replaces the earlier subscription; keeping both would deliver each row
    // twice. The new entry holds the token itself because sweep checks it again.
    m_subscriptions.removeIf([&](const Subscription &s) { return s.topic == topic; });
    m_subscriptions.append(
        {topic, grant->userId, grant->sessionId, textOf(payload, "access_token"), grant->expiresAt});
    reply(request, ok());
}

void RealtimeConnection::leave(const Json &request)
{
    const QString topic = textOf(request, "topic");
    m_subscriptions.removeIf([&](const Subscription &s) { return s.topic == topic; });
    reply(request, ok());
}

void RealtimeConnection::renewToken(const Json &request)
{
    const QString topic = textOf(request, "topic");
    const QString token = textOf(request.value("payload", Json::object()), "access_token");
    // join leaves at most one subscription per topic, so the first match settles the answer. A
    // refused token changes nothing: the channel goes on under its old one until that runs out.
    for (Subscription &subscription : m_subscriptions) {
        if (subscription.topic != topic)
            continue;
        const auto grant = m_hub->m_checkToken(token);
        // A token of another user never moves a channel over to that user.
        if (!grant || grant->userId != subscription.userId || grant->expiresAt <= m_hub->m_clock())
            return reply(request, refused("unauthorized"));
        subscription.accessToken = token;
        // sessionRevoked matches on this id, so it has to follow the new token's session.
        subscription.sessionId = grant->sessionId;
        subscription.expiresAt = grant->expiresAt;
        return reply(request, ok());
    }
    reply(request, refused("unsupported"));
}

void RealtimeConnection::closeTopic(const QString &topic, const char *reason)
{
    // Removed before the signal, so a receiver that reacts to the close frame finds the
    // subscription already gone.
    m_subscriptions.removeIf([&](const Subscription &s) { return s.topic == topic; });
    emit frame(Json{{"topic", topic.toStdString()},
                    {"event", "close"},
                    {"payload", {{"reason", reason}}},
                    {"ref", nullptr}});
}

void RealtimeConnection::shut()
{
    if (!m_open)
        return;
    // Cleared before the signal, so a receiver of closed() that calls back in cannot make it fire
    // twice.
    m_open = false;
    m_subscriptions.clear();
    emit closed();
}

void RealtimeConnection::disconnectFromHub()
{
    shut();
    m_hub->forget(this);
}

Realtime::Realtime(RealtimeTokenCheck checkToken, std::function<QDateTime()> clock, QObject *parent)
    : QObject(parent), m_checkToken(std::move(checkToken)), m_clock(std::move(clock))
{
    // Registering the type lets Json travel through queued signal connections; the static runs it
    // once per process.
    static const int registered = qRegisterMetaType<mirovel::Json>();
    Q_UNUSED(registered);
    // Revoked sessions are closed at once by sessionRevoked; the sweep catches
    // expiries, silent sockets and revocations made by another server instance.
    m_sweepTimer.setInterval(5000);
    QObject::connect(&m_sweepTimer, &QTimer::timeout, this, &Realtime::sweep);
    m_sweepTimer.start();
}

RealtimeConnection *Realtime::connect()
{
    auto *connection = new RealtimeConnection(this);
    m_connections.append(connection);
    return connection;
}

void Realtime::forget(RealtimeConnection *connection)
{
    m_connections.removeAll(connection);
    // Deleted later, from the event loop, because disconnectFromHub is still running on this
    // object when it gets here.
    connection->deleteLater();
}

void Realtime::notifyInserted(const Json &row)
{
    deliver(row);
    if (m_forward)
        m_forward(row);
}

// Rows go one by one to local subscribers and the forwarder; then the outside delivery gets the
// whole batch in one call, or no call when the batch is empty.
void Realtime::notifyCommitted(const QList<Json> &rows)
{
    for (const Json &row : rows)
        notifyInserted(row);
    if (m_outside && !rows.isEmpty())
        m_outside(rows);
}

void Realtime::setOutsideDelivery(std::function<void(const QList<Json> &rows)> deliver)
{
    m_outside = std::move(deliver);
}

void Realtime::setForwarder(std::function<void(const Json &row)> forward)
{
    m_forward = std::move(forward);
}

void Realtime::deliverForwarded(const Json &row)
{
    // The forwarder is not called here: a row that arrived by forwarding would otherwise be sent
    // out again.
    deliver(row);
}

void Realtime::deliver(const Json &row)
{
    const auto user = row.find("user_id");
    if (user == row.end() || !user->is_string())
        return;
    const QString userId = QString::fromStdString(user->get<std::string>());
    const Json base{{"type", "INSERT"},
                    {"schema", "public"},
                    {"table", "notifications"},
                    {"commit_timestamp", Store::timestampText(m_clock()).toStdString()},
                    {"record", row}};
    const auto connections = m_connections; // a receiver may disconnect while we deliver
    for (const auto &connection : connections) {
        if (!connection || !connection->m_open)
            continue;
        for (const auto &subscription : connection->m_subscriptions) {
            if (subscription.userId != userId)
                continue;
            emit connection->frame(Json{{"topic", subscription.topic.toStdString()},
                                        {"event", "postgres_changes"},
                                        {"payload", base},
                                        {"ref", nullptr}});
        }
    }
}

void Realtime::sessionRevoked(const QString &sessionId)
{
    const auto connections = m_connections;
    for (const auto &connection : connections) {
        if (!connection)
            continue;
        // Collected first, because closeTopic removes from m_subscriptions and would invalidate
        // the loop over it.
        QStringList topics;
        for (const auto &subscription : connection->m_subscriptions)
            if (subscription.sessionId == sessionId)
                topics << subscription.topic;
        for (const QString &topic : topics)
            connection->closeTopic(topic, "session_ended");
    }
}

void Realtime::sweep()
{
    const QDateTime now = m_clock();
    const auto connections = m_connections;
    for (const auto &connection : connections) {
        if (!connection)
            continue;
        // m_lastHeard starts at the connection's creation, so a client that never sends anything
        // is closed as well. The loop runs over a copy because disconnectFromHub takes the
        // connection out of m_connections.
        if (connection->m_lastHeard.secsTo(now) >= kSilentSeconds) {
            qCDebug(lcRealtime) << "closing a silent realtime connection";
            connection->disconnectFromHub();
            continue;
        }
        // Gathered before closing, since closeTopic edits the list being read. An expired token
        // keeps its channel for kExpiredGraceSeconds, which leaves the client time to renew it
        // with access_token.
        QList<QPair<QString, const char *>> doomed;
        for (const auto &subscription : connection->m_subscriptions) {
            // Asking again is what reveals a session ended elsewhere; with the 5 second timer that
            // shows at the next pass.
            const auto grant = m_checkToken(subscription.accessToken);
            if (!grant)
                doomed.append({subscription.topic, "session_ended"});
            else if (grant->expiresAt.secsTo(now) >= kExpiredGraceSeconds)
                doomed.append({subscription.topic, "token_expired"});
        }
        for (const auto &[topic, reason] : doomed)
            connection->closeTopic(topic, reason);
    }
}

} // namespace mirovel::backend
