#include "app/push.h"

#include "client/client.h"
#include "client/realtime_channel.h"

#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace mirovel::app {

namespace {

// The list load is a read the user waits for; like every read of the app it gives up
// after 12 seconds.
constexpr std::chrono::milliseconds kLoadLimit{12'000};

bool holds(const QList<AppNotification> &items, const QString &id)
{
    return std::any_of(items.begin(), items.end(), [&](const AppNotification &n) { return n.id == id; });
}

} // namespace

Push::Push(client::Client *client, QObject *parent) : QObject(parent), m_client(client)
{
    qRegisterMetaType<AppNotification>();
}

Push::~Push()
{
    removeChannel();
}

Push &Push::instance()
{
    static Push push;
    return push;
}

void Push::setClient(client::Client *client)
{
    m_client = client;
}

int Push::unread() const
{
    return int(
        std::count_if(m_items.begin(), m_items.end(), [](const AppNotification &n) { return !n.isRead(); }));
}

QCoro::Task<void> Push::start(QString userId)
{
    if (!m_client)
        throw std::logic_error("Push has no client");
    if (!m_userId.isEmpty() && m_userId == userId)
        co_return;
    co_await stop();
    const quint64 run = ++m_run;
    m_userId = userId;

    QPointer<Push> self(this);
    std::optional<QList<AppNotification>> loaded;
    try {
        loaded = co_await loadNewest();
    } catch (const std::exception &) {
        // The list stays empty; the live channel below still delivers what comes next.
    }
    if (!self || run != m_run)
        co_return;
    if (loaded) {
        m_items = *loaded;
        emit changed();
    }

    m_joinedOnce = false;
    m_channel = m_client->channel(QStringLiteral("notifications:") + userId);
    connect(m_channel, &client::RealtimeChannel::inserted, this, &Push::receive);
    connect(m_channel, &client::RealtimeChannel::subscribed, this, [this] {
        // A rejoin after a lost connection: inserts made meanwhile were not delivered.
        if (m_joinedOnce)
            catchUp();
        m_joinedOnce = true;
    });
    m_channel->subscribeInserts(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + userId);
}

QCoro::Task<void> Push::stop()
{
    ++m_run;
    removeChannel();
    m_userId.clear();
    m_items.clear();
    emit changed();
    co_return;
}

QCoro::Task<void> Push::markAllRead()
{
    if (unread() == 0)
        co_return;
    const QDateTime now = QDateTime::currentDateTime();
    for (AppNotification &notification : m_items) {
        if (!notification.isRead())
            notification.readAt = now;
    }
    emit changed();
    try {
        co_await m_client->rpc(QStringLiteral("mark_notifications_read"));
    } catch (const std::exception &) {
        // Read on this device only; the next list load shows the service's state again.
    }
}

void Push::open(const AppNotification &notification)
{
    emit opened(notification);
}

QCoro::Task<QList<AppNotification>> Push::loadNewest()
{
    // No filter of our own: the service answers with the caller's notifications only.
    const Json rows = co_await m_client->from(QStringLiteral("notifications"))
                          .select(QStringLiteral("*"))
                          .order(QStringLiteral("created_at"), false)
                          .limit(kListSize)
                          .timeLimit(kLoadLimit)
                          .get();
    if (!rows.is_array())
        throw std::runtime_error("notifications answer is not a list");
    QList<AppNotification> items;
    for (const Json &row : rows)
        items.append(AppNotification::fromJson(row));
    co_return items;
}

void Push::removeChannel()
{
    if (m_channel && m_client) {
        disconnect(m_channel, nullptr, this, nullptr);
        m_client->removeChannel(m_channel);
    }
    m_channel = nullptr;
}

void Push::receive(const Json &row)
{
    AppNotification notification;
    try {
        notification = AppNotification::fromJson(row);
    } catch (const std::exception &) {
        return; // unreadable: lost, nothing else changes
    }
    if (holds(m_items, notification.id))
        return;
    m_items.prepend(notification);
    emit changed();
    emit incoming(notification);
}

void Push::catchUp()
{
    [](QPointer<Push> self, quint64 run) -> QCoro::Task<void> {
        QList<AppNotification> newest;
        try {
            newest = co_await self->loadNewest();
        } catch (const std::exception &) {
            co_return;
        }
        if (!self || run != self->m_run)
            co_return;
        // Oldest first, each put in front: the list stays newest first.
        for (auto it = newest.rbegin(); it != newest.rend(); ++it) {
            if (holds(self->m_items, it->id))
                continue;
            self->m_items.prepend(*it);
            emit self->changed();
            emit self->incoming(*it);
        }
    }(QPointer<Push>(this), m_run);
}

} // namespace mirovel::app
