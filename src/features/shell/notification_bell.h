#pragma once

#include "shared/hover_button.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <functional>

namespace mirovel::app {
class Push;
}

namespace mirovel::l10n {
class S;
}

namespace mirovel::features::shell {

/** When a notification came, as the list shows it: "now" under a minute (and for a time in the
 *  future), minutes under an hour, hours under a day, else the day and month ("7.12."). Whole
 *  units, fractions dropped. */
QString notificationAge(const l10n::S &s, const QDateTime &now, const QDateTime &createdAt);

/** The bell of the shell: a badge with the unread count (up to "9", then "9+"); a tap lists every
 *  notification of Push, and a tap on one hands it to Push::open. Everything listed counts as read
 *  once the list closes.
 *
 *  Object names: notificationBell, bellBadge (its text() is the badge), and in the list
 *  markAllRead, notification_<n> (n counts from 0, newest first), noNotifications. */
class NotificationBell : public shared::HoverButton
{
    Q_OBJECT
public:
    NotificationBell(app::Push &push, std::function<QDateTime()> now, QWidget *parent = nullptr);

    /** The badge's text; empty when nothing is unread. */
    QString badgeText() const;

    /** Shows the list; ends once it has closed and everything is marked read. */
    QCoro::Task<> openList();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    app::Push &m_push;
    std::function<QDateTime()> m_now;
    bool m_open = false;
};

} // namespace mirovel::features::shell
