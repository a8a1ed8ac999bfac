#pragma once

#include "engine/json.h"

#include <QObject>
#include <QString>

namespace mirovel::client {

class RealtimeHub;

/** One realtime topic of the client, e.g. "notifications:<user id>": delivers the rows
 *  inserted into a table for the signed-in user. Created and owned by Client::channel. */
class RealtimeChannel : public QObject
{
    Q_OBJECT

public:
    enum class State { Closed, Joining, Joined, Failed };

    RealtimeChannel(RealtimeHub &hub, QString topic);

    const QString &topic() const { return m_topic; }
    State state() const { return m_state; }

    /** Joins the topic for the inserts of table that match filter ("user_id=eq.<id>"), with the
     *  session's current token. The channel stays wanted until leave(): after a reconnect, or
     *  after the service closed it and a new token came, it joins again by itself. */
    void subscribeInserts(const QString &table, const QString &filter);
    /** Ends the subscription on the service. */
    void leave();

    /** Internal, called by the hub. */
    void handleFrame(const mirovel::Json &frame);
    void sendJoin();
    void sendAccessToken(const QString &token);
    void socketLost();
    bool wanted() const { return m_wanted; }

signals:
    /** The service accepted the join; comes again after every rejoin, when inserts made
     *  meanwhile were not delivered. */
    void subscribed();
    /** The service refused the join ("unauthorized", "unsupported"). */
    void failed(const QString &reason);
    /** The service closed the topic (expired or revoked session). */
    void closed();
    /** One inserted row with all its columns. */
    void inserted(const mirovel::Json &record);

private:
    RealtimeHub &m_hub;
    QString m_topic;
    QString m_table;
    QString m_filter;
    State m_state = State::Closed;
    bool m_wanted = false;
    QString m_joinRef;
};

} // namespace mirovel::client
