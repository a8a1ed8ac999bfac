#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mirovel::engine {

/** What a notification tells its reader. The stored names are the enumerators' names in snake case
 *  ("measurement_sent", …). */
enum class NotificationKind {
    measurementSent, // a site measurement came in from the field
    quoteAccepted,   // the customer accepted a quote on the customer page
    quoteDeclined,   // the customer declined it there
    memberJoined,    // somebody joined the team
    message,         // a message from the platform's operator
    accessRestored,  // the owner switched the reader's access to the company on again
};

/** Every notification kind. */
inline constexpr std::array<NotificationKind, 6> kNotificationKinds = {
    NotificationKind::measurementSent, NotificationKind::quoteAccepted, NotificationKind::quoteDeclined,
    NotificationKind::memberJoined,    NotificationKind::message,       NotificationKind::accessRestored,
};

/** The stored name ("measurement_sent", "quote_accepted", …). */
std::string_view name(NotificationKind kind);
/** The kind of a stored name; nullopt for any other text (case and blanks count). */
std::optional<NotificationKind> notificationKindFromName(std::string_view name);

} // namespace mirovel::engine
