/*
 * Keeps one topic's subscription to inserted rows in step with the service, sending through the
 * shared hub and reacting to the frames passed to handleFrame(). The wanted flag holds what the
 * caller asked for and the state holds how far the service has gone along, so a lost socket or a
 * close from the service does not forget the subscription. A join counts as accepted only when a
 * reply carries the ref that sendJoin() stored.
 */
#include "client/realtime_channel.h"

#include "backend/json_text.h"
#include "client/realtime_hub.h"

namespace mirovel::client {

RealtimeChannel::RealtimeChannel(RealtimeHub &hub, QString topic) : m_hub(hub), m_topic(std::move(topic)) {}

void RealtimeChannel::subscribeInserts(const QString &table, const QString &filter)
{
    m_table = table;
    m_filter = filter;
    m_wanted = true;
    m_state = State::Joining;
    m_hub.join(this);
}

void RealtimeChannel::leave()
{
    // Checked before the fields change, so a second leave() sends nothing.
    if (m_wanted && m_state != State::Closed)
        m_hub.send(m_topic, QStringLiteral("leave"), Json::object());
    m_wanted = false;
    m_state = State::Closed;
    m_joinRef.clear();
}

void RealtimeChannel::sendJoin()
{
    if (!m_wanted)
        return;
    // The token is read from the hub at each join, so a rejoin carries the current one.
    const Json payload{{"access_token", m_hub.accessToken().toStdString()},
                       {"changes", Json::array({Json{{"event", "INSERT"},
                                                     {"schema", "public"},
                                                     {"table", m_table.toStdString()},
                                                     {"filter", m_filter.toStdString()}}})}};
    m_state = State::Joining;
    m_joinRef = m_hub.send(m_topic, QStringLiteral("join"), payload);
}

void RealtimeChannel::sendAccessToken(const QString &token)
{
    if (!m_wanted)
        return;
    if (m_state == State::Joined)
        m_hub.send(m_topic, QStringLiteral("access_token"), Json{{"access_token", token.toStdString()}});
    else if (m_state == State::Closed && !token.isEmpty())
        m_hub.join(this); // closed by the service for an old token: the new one may join again
}

void RealtimeChannel::socketLost()
{
    // A refused join stays Failed. Any other wanted channel, even one the service had closed, goes
    // back to Joining.
    if (m_state != State::Failed)
        m_state = m_wanted ? State::Joining : State::Closed;
    // A ref from the lost socket must not match a reply on the next one.
    m_joinRef.clear();
}

void RealtimeChannel::handleFrame(const Json &frame)
{
    const QString event = backend::textOf(frame, "event");
    const Json payload =
        frame.is_object() && frame.contains("payload") ? frame.at("payload") : Json::object();
    if (event == QLatin1String("reply")) {
        // An empty ref means no join is waiting, so a reply without a ref is not taken for its
        // answer.
        if (m_joinRef.isEmpty() || backend::textOf(frame, "ref") != m_joinRef)
            return; // answers to heartbeats, tokens and leaves need nothing
        m_joinRef.clear();
        if (backend::textOf(payload, "status") == QLatin1String("ok")) {
            m_state = State::Joined;
            emit subscribed();
        } else {
            m_state = State::Failed;
            const QString reason = backend::textOf(payload, "reason");
            emit failed(reason.isEmpty() ? QStringLiteral("refused") : reason);
        }
    } else if (event == QLatin1String("postgres_changes")) {
        if (m_state != State::Joined || backend::textOf(payload, "type") != QLatin1String("INSERT"))
            return;
        auto record = payload.find("record");
        if (record != payload.end() && record->is_object())
            emit inserted(*record);
    } else if (event == QLatin1String("close")) {
        if (m_state == State::Closed)
            return;
        // The state is set before the signal, so a slot may subscribe again without its Joining
        // being overwritten. The channel stays wanted, which lets sendAccessToken() rejoin.
        m_state = State::Closed;
        m_joinRef.clear();
        emit closed();
    }
}

} // namespace mirovel::client
