/*
 * Fixes the stored spelling and the order of the notification kinds, and checks that names convert
 * both ways. A changed spelling would leave rows already stored unreadable.
 */
#include "engine/notification_kind.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace mirovel::engine {
namespace {

TEST(NotificationKind, EveryKindKeepsTheNameItIsStoredUnder)
{
    // The names stored rows and the peers' apps already hold.
    const std::vector<std::pair<NotificationKind, std::string_view>> stored = {
        {NotificationKind::measurementSent, "measurement_sent"},
        {NotificationKind::quoteAccepted, "quote_accepted"},
        {NotificationKind::quoteDeclined, "quote_declined"},
        {NotificationKind::memberJoined, "member_joined"},
        {NotificationKind::message, "message"},
        {NotificationKind::accessRestored, "access_restored"},
    };
    // Equal sizes make a newly added kind fail until it is listed here, and keep the index into
    // kNotificationKinds in range.
    ASSERT_EQ(stored.size(), kNotificationKinds.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto &[kind, text] = stored[i];
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(kNotificationKinds[i], kind);
        EXPECT_EQ(name(kind), text);
        EXPECT_EQ(notificationKindFromName(text), kind);
    }
    // Matching is exact: case, a trailing blank or the enumerator's own spelling gives no value.
    for (const char *text : {"", "Quote_accepted", "quote_accepted ", "quoteAccepted", "price_changed"})
        EXPECT_EQ(notificationKindFromName(text), std::nullopt) << text;
}

} // namespace
} // namespace mirovel::engine
