/*
 * Shares one socket among the channels, which are kept by topic. A join opens the socket if there
 * is none; once it is open, onOpened sends the joins, and onFrame hands each incoming frame to the
 * channel its topic names. When the socket closes it is dropped, the channels are told, and a
 * single-shot timer opens the next one if a channel is still wanted. A null m_socket means no
 * connection exists or is being opened, and ensureSocket relies on that.
 */
#include "client/realtime_hub.h"

#include "client/client.h"
#include "client/realtime_channel.h"
#include "client/transport.h"

#include <algorithm>

namespace mirovel::client {

RealtimeHub::RealtimeHub(Client &client) : m_client(client)
{
    m_heartbeat.setInterval(client.options().heartbeat);
    connect(&m_heartbeat, &QTimer::timeout, this,
            [this] { send(QStringLiteral("system"), QStringLiteral("heartbeat"), Json::object()); });
    m_reconnect.setSingleShot(true);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeHub::ensureSocket);
}

RealtimeHub::~RealtimeHub()
{
    // Channels hold a reference to the hub, so they are deleted before its members go.
    qDeleteAll(m_channels);
}

RealtimeChannel *RealtimeHub::channel(const QString &topic)
{
    if (auto *existing = m_channels.value(topic))
        return existing;
    auto *created = new RealtimeChannel(*this, topic);
    m_channels.insert(topic, created);
    return created;
}

void RealtimeHub::remove(RealtimeChannel *channel)
{
    // Ignores null, and a channel whose topic is no longer registered or now belongs to a newer
    // channel.
    if (!channel || m_channels.value(channel->topic()) != channel)
        return;
    channel->leave();
    m_channels.remove(channel->topic());
    // Deletion waits for the event loop, so a slot of the channel's own signal may call this.
    channel->deleteLater();
    const bool anyWanted = std::any_of(m_channels.cbegin(), m_channels.cend(),
                                       [](const RealtimeChannel *c) { return c->wanted(); });
    if (!anyWanted) {
        m_reconnect.stop();
        dropSocket();
    }
}

QString RealtimeHub::accessToken() const
{
    const auto &session = m_client.session();
    return session ? session->accessToken : QString();
}

void RealtimeHub::tokenChanged()
{
    const QString token = accessToken();
    for (RealtimeChannel *channel : std::as_const(m_channels))
        channel->sendAccessToken(token);
}

void RealtimeHub::join(RealtimeChannel *channel)
{
    if (m_socket && m_socket->isOpen())
        channel->sendJoin();
    else
        ensureSocket(); // onOpened joins every wanted channel
}

QString RealtimeHub::send(const QString &topic, const QString &event, const Json &payload)
{
    // The number is used up even without a socket, so a returned ref does not prove that a frame
    // went out.
    const QString ref = QString::number(++m_ref);
    if (!m_socket)
        return ref;
    m_socket->send(Json{{"topic", topic.toStdString()},
                        {"event", event.toStdString()},
                        {"payload", payload},
                        {"ref", ref.toStdString()}});
    return ref;
}

void RealtimeHub::ensureSocket()
{
    if (m_socket)
        return;
    m_socket = m_client.transport().openRealtime();
    connect(m_socket.get(), &RealtimeSocket::opened, this, &RealtimeHub::onOpened);
    connect(m_socket.get(), &RealtimeSocket::frameReceived, this, &RealtimeHub::onFrame);
    connect(m_socket.get(), &RealtimeSocket::closed, this, &RealtimeHub::onClosed);
    // A socket that is already open emitted opened before the connections above existed, so the
    // handler is called by hand.
    if (m_socket->isOpen())
        onOpened();
}

void RealtimeHub::onOpened()
{
    m_reconnectAttempt = 0;
    m_heartbeat.start();
    for (RealtimeChannel *channel : std::as_const(m_channels))
        if (channel->wanted() && channel->state() != RealtimeChannel::State::Failed)
            channel->sendJoin();
}

void RealtimeHub::onFrame(const Json &frame)
{
    if (!frame.is_object())
        return;
    auto topic = frame.find("topic");
    if (topic == frame.end() || !topic->is_string())
        return;
    if (auto *channel = m_channels.value(QString::fromStdString(topic->get<std::string>())))
        channel->handleFrame(frame);
}

void RealtimeHub::onClosed()
{
    // Comes first, so that an ensureSocket call from here on opens a new socket instead of keeping
    // the dead one.
    dropSocket();
    bool anyWanted = false;
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        channel->socketLost();
        anyWanted = anyWanted || channel->wanted();
    }
    if (!anyWanted)
        return;
    const auto &pauses = m_client.options().reconnectPauses;
    // The last pause repeats: with pauses of 1, 5 and 30 s, the fourth loss in a row waits 30 s
    // again. onOpened resets the count.
    const auto pause = pauses.empty() ? std::chrono::milliseconds(30000)
                                      : pauses[std::min<size_t>(m_reconnectAttempt, pauses.size() - 1)];
    ++m_reconnectAttempt;
    m_reconnect.start(pause);
}

void RealtimeHub::dropSocket()
{
    m_heartbeat.stop();
    if (!m_socket)
        return;
    // A late signal from the old socket must not reach onClosed, which would drop its successor.
    m_socket->disconnect(this);
    // The socket may be the sender of the signal that brought us here.
    m_socket.release()->deleteLater();
}

} // namespace mirovel::client
