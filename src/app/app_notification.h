#pragma once

#include "engine/json.h"
#include "engine/notification_kind.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <optional>

namespace mirovel::app {

/** One in-app notification of the signed-in user, as a row of `notifications` holds it. */
struct AppNotification
{
    QString id; // identity for de-duplication
    /** What it tells; none for a stored kind this app does not know, which is shown as a plain
     *  message and leads nowhere. */
    std::optional<engine::NotificationKind> kind;
    QString title;
    QString body;
    Json data = Json::object();      // values for the kind, e.g. {"quote_id"}; empty when the row has none
    QDateTime createdAt;             // local time
    std::optional<QDateTime> readAt; // local time; none while unread

    bool isRead() const { return readAt.has_value(); }
    /** The quote the notification is about (its data's text "quote_id"); empty when none. */
    QString quoteId() const;

    /** Reads a row from the table or from a realtime insert. Throws std::runtime_error when
     *  "id", "kind", "title", "body" or "created_at" is missing or not text, or when
     *  "created_at" is not an ISO 8601 date and time. */
    static AppNotification fromJson(const Json &row);
};

} // namespace mirovel::app

Q_DECLARE_METATYPE(mirovel::app::AppNotification)
