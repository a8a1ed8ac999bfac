/*
 * Builds an AppNotification from a JSON row, strict on the five required texts and lenient on the
 * rest. fromJson throws at the first required text that is missing or not text, so a caller gets a
 * complete notification or none. A "data" or "read_at" of the wrong type leaves that member at its
 * default.
 */
#include "app/app_notification.h"

#include "data/row_reading.h"

#include <stdexcept>

namespace mirovel::app {

namespace {

QString requiredText(const Json &row, const char *key)
{
    const auto it = row.find(key);
    // A JSON null fails here like a missing key, while an empty string passes.
    if (it == row.end() || !it->is_string())
        throw std::runtime_error(std::string("notification without text \"") + key + '"');
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

QString AppNotification::quoteId() const
{
    if (!data.is_object())
        return QString();
    const auto it = data.find("quote_id");
    return it != data.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

AppNotification AppNotification::fromJson(const Json &row)
{
    if (!row.is_object())
        throw std::runtime_error("notification is not an object");

    AppNotification notification;
    notification.id = requiredText(row, "id");
    notification.kind = engine::notificationKindFromName(requiredText(row, "kind").toStdString());
    notification.title = requiredText(row, "title");
    notification.body = requiredText(row, "body");

    const std::optional<QDateTime> created = data::parsedLocalTime(requiredText(row, "created_at"));
    if (!created)
        throw std::runtime_error("notification with an unreadable \"created_at\"");
    notification.createdAt = *created;

    // From here on `data` names this iterator; `data::` below still finds the namespace, because
    // lookup before `::` ignores variables.
    const auto data = row.find("data");
    if (data != row.end() && data->is_object())
        notification.data = *data;

    // An unreadable read mark counts as unread: the next mark-all-read settles it.
    const auto read = row.find("read_at");
    if (read != row.end() && read->is_string())
        notification.readAt = data::parsedLocalTime(QString::fromStdString(read->get<std::string>()));
    return notification;
}

} // namespace mirovel::app
