#pragma once

#include "app/app_notification.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

namespace mirovel::client {
class Client;
class RealtimeChannel;
} // namespace mirovel::client

namespace mirovel::app {

/** The signed-in user's in-app notifications: the 50 newest from the service, new ones live
 *  over the realtime channel "notifications:<user id>", the unread count and marking read.
 *
 *  Runs for one user between start() and stop(). Arrivals are de-duplicated by id, so a
 *  notification that is both loaded and delivered live is listed once. Emits changed()
 *  whenever items() changes, incoming() for every newly arrived notification and opened()
 *  when the bell opens one; the signals stay connected across stop() and start(). */
class Push : public QObject
{
    Q_OBJECT
public:
    static constexpr int kListSize = 50;

    /** `client` is not owned; it may be set later with setClient (the app's instance). */
    explicit Push(client::Client *client = nullptr, QObject *parent = nullptr);
    ~Push() override;

    /** The app's one instance, created on first use; the entry point gives it the client. */
    static Push &instance();
    void setClient(client::Client *client);

    /** Newest first. */
    const QList<AppNotification> &items() const { return m_items; }
    /** The notifications without a read mark. */
    int unread() const;
    /** The user the service runs for; empty while stopped. */
    const QString &userId() const { return m_userId; }

    /** Loads the user's newest notifications, then opens the live subscription; nothing
     *  when it already runs for this user. A failed load leaves the list empty and the
     *  subscription is opened anyway. */
    QCoro::Task<void> start(QString userId);
    /** Removes the channel, forgets the user and empties the list. */
    QCoro::Task<void> stop();

    /** Marks every unread notification read here at once, then on the service; a failure
     *  there leaves them read on this device only. Nothing is sent when none is unread. */
    QCoro::Task<void> markAllRead();

    /** The bell opened `notification`: passes it on to opened(). */
    void open(const AppNotification &notification);

signals:
    void changed();
    void incoming(const mirovel::app::AppNotification &notification);
    void opened(const mirovel::app::AppNotification &notification);

private:
    QCoro::Task<QList<AppNotification>> loadNewest();
    void removeChannel();
    void receive(const Json &row);
    void catchUp();

    client::Client *m_client = nullptr;
    QList<AppNotification> m_items;
    QString m_userId;
    QPointer<client::RealtimeChannel> m_channel;
    // Raised by every start and stop, so a start still loading for an earlier user
    // neither fills the list nor opens a channel once it resumes.
    quint64 m_run = 0;
    bool m_joinedOnce = false;
};

} // namespace mirovel::app
