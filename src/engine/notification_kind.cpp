/*
 * Turns notification kinds into their stored names and back through one table.
 */
#include "engine/notification_kind.h"

#include "engine/stored_names.h"

namespace mirovel::engine {

namespace {

// Only its place ties a name to its kind, so the order must follow the enumerators.
constexpr StoredNames<NotificationKind, kNotificationKinds.size()> kKindNames{
    {"measurement_sent", "quote_accepted", "quote_declined", "member_joined", "message", "access_restored"}};

} // namespace

std::string_view name(NotificationKind kind)
{
    return kKindNames.of(kind);
}

std::optional<NotificationKind> notificationKindFromName(std::string_view name)
{
    return kKindNames.find(name);
}

} // namespace mirovel::engine
