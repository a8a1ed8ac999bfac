#include "app/app_notification.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mirovel::app {
namespace {

Json row(const char *text)
{
    return Json::parse(text);
}

TEST(AppNotificationTest, ReadsAnAcceptedQuote)
{
    const AppNotification n = AppNotification::fromJson(row(R"({
        "id":"n1","user_id":"u1","kind":"quote_accepted","title":"Quote 12 accepted","body":"Ana · 1.234,50 €",
        "data":{"quote_id":"q7"},"created_at":"2026-03-07T09:05:00.123Z","read_at":null})"));
    EXPECT_EQ(n.id, "n1");
    EXPECT_EQ(n.kind, engine::NotificationKind::quoteAccepted);
    EXPECT_EQ(n.title, "Quote 12 accepted");
    EXPECT_EQ(n.body, "Ana · 1.234,50 €");
    EXPECT_EQ(n.data.value("quote_id", ""), "q7");
    EXPECT_EQ(n.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(n.createdAt.toUTC(), QDateTime(QDate(2026, 3, 7), QTime(9, 5, 0, 123), Qt::UTC));
    EXPECT_FALSE(n.isRead());
}

TEST(AppNotificationTest, MissingDataIsAnEmptyMapAndReadMarkIsKept)
{
    const AppNotification n = AppNotification::fromJson(row(R"({
        "id":"n1","kind":"member_joined","title":"t","body":"b","created_at":"2026-03-07T09:05:00Z",
        "read_at":"2026-03-08T10:00:00.000Z"})"));
    EXPECT_TRUE(n.data.is_object());
    EXPECT_TRUE(n.data.empty());
    ASSERT_TRUE(n.readAt);
    EXPECT_EQ(n.readAt->toUTC(), QDateTime(QDate(2026, 3, 8), QTime(10, 0), Qt::UTC));
}

TEST(AppNotificationTest, KindsAreReadByTheirStoredNamesAndUnknownOnesAreKept)
{
    const std::vector<std::pair<const char *, std::optional<engine::NotificationKind>>> cases = {
        {"message", engine::NotificationKind::message},
        {"measurement_sent", engine::NotificationKind::measurementSent},
        {"member_joined", engine::NotificationKind::memberJoined},
        // A kind of a newer service is still listed, as a plain message.
        {"price_changed", std::nullopt},
        {"Quote_accepted", std::nullopt},
    };
    for (const auto &[stored, kind] : cases) {
        SCOPED_TRACE(stored);
        Json json = row(R"({"id":"n1","title":"t","body":"b","created_at":"2026-03-07T09:05:00Z"})");
        json["kind"] = stored;
        const AppNotification n = AppNotification::fromJson(json);
        EXPECT_EQ(n.kind, kind);
        EXPECT_EQ(n.title, "t");
    }
}

TEST(AppNotificationTest, RefusesRowsWithoutTheRequiredTexts)
{
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"no id", R"({"kind":"k","title":"t","body":"b","created_at":"2026-03-07T09:05:00Z"})"},
        {"id a number", R"({"id":1,"kind":"k","title":"t","body":"b","created_at":"2026-03-07T09:05:00Z"})"},
        {"no kind", R"({"id":"n","title":"t","body":"b","created_at":"2026-03-07T09:05:00Z"})"},
        {"title null",
         R"({"id":"n","kind":"k","title":null,"body":"b","created_at":"2026-03-07T09:05:00Z"})"},
        {"no body", R"({"id":"n","kind":"k","title":"t","created_at":"2026-03-07T09:05:00Z"})"},
        {"no time", R"({"id":"n","kind":"k","title":"t","body":"b"})"},
        {"time not a time", R"({"id":"n","kind":"k","title":"t","body":"b","created_at":"yesterday"})"},
        {"not an object", R"([])"},
    };
    for (const auto &[name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(AppNotification::fromJson(row(text)), std::runtime_error);
    }
}

} // namespace
} // namespace mirovel::app
