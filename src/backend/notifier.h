#pragma once

#include "engine/json.h"
#include "engine/notification_kind.h"
#include "l10n/lang.h"

#include <QList>
#include <QString>
#include <functional>

namespace mirovel::backend {

class Realtime;
class Store;

/** The `notifications` row of one notification: its title and body, which copy names and texts of other
 *  rows, kept within their columns' bounds (cut there), so that a notification never refuses the write
 *  it reports. */
Json notificationRow(const QString &userId, const QString &companyId, engine::NotificationKind kind,
                     const QString &title, const QString &body, const Json &data);

/** Writes `notifications` rows inside the caller's transaction and hands them
 *  to realtime only after that transaction has committed, so a rolled-back
 *  change never reaches an open app. */
class Notifier
{
public:
    Notifier(Store &store, Realtime *realtime);

    /** Inserts one notification; its title and body are already in the recipient's language. */
    Json insert(const QString &userId, const QString &companyId, engine::NotificationKind kind,
                const QString &title, const QString &body, const Json &data);

    /** "member_joined" to the company's active owners and admins except the new member,
     *  each in their own language. */
    void memberJoined(const QString &companyId, const QString &newUserId, const QString &role);

    /** "quote_accepted" or "quote_declined" to the company's active owners, admins and sales, and the
     *  quote's author while still an active member, each in their own language; `body` writes the
     *  body in a recipient's language. */
    void quoteDecided(const QString &companyId, const QString &quoteId, const QString &author, bool accepted,
                      const QString &number, const std::function<QString(l10n::Lang)> &body);

    /** Delivers what was inserted; call after the commit. */
    void publish();

private:
    Store &m_store;
    Realtime *m_realtime;
    QList<Json> m_pending;
};

} // namespace mirovel::backend
