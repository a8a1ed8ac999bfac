#include "app/push.h"

#include "backend/notifier.h"
#include "backend/service.h"
#include "client/realtime_channel.h"

#include "service_fixture.h"

#include <QSignalSpy>

namespace mirovel::app {
namespace {

using test::awaitTask;

class PushTest : public test::ServiceFixture
{
protected:
    void SetUp() override { m_userId = createAccount(QStringLiteral("ana@example.com")); }

    /** Inserts a notification for `userId` as the service's own features do; returns its row. */
    Json notify(const QString &userId, const QString &title, const Json &data = Json::object())
    {
        return awaitTask(m_transport.onServiceThread([=](backend::Service &service) {
            backend::Notifier notifier(service.store(), &service.realtime());
            Json row = notifier.insert(userId, QString(), QStringLiteral("quote_accepted"), title,
                                       QStringLiteral("Ana · 1.234,50 €"), data);
            notifier.publish();
            return row;
        }));
    }

    int callsTo(const QString &pathPart) const
    {
        int count = 0;
        for (const backend::Request &request : m_net.requests())
            count += request.path.contains(pathPart) ? 1 : 0;
        return count;
    }

    QString m_userId;
};

TEST_F(PushTest, StartLoadsTheNewestFirst)
{
    notify(m_userId, QStringLiteral("first"));
    QTest::qWait(5); // distinct creation times
    notify(m_userId, QStringLiteral("second"), Json{{"quote_id", "q7"}});
    QSignalSpy changed(&m_push, &Push::changed);
    awaitTask(m_push.start(m_userId));
    ASSERT_EQ(m_push.items().size(), 2);
    EXPECT_EQ(m_push.items()[0].title, "second");
    EXPECT_EQ(m_push.items()[0].data.value("quote_id", ""), "q7");
    EXPECT_EQ(m_push.items()[1].title, "first");
    EXPECT_EQ(m_push.unread(), 2);
    EXPECT_GE(changed.count(), 1);
}

TEST_F(PushTest, KnownIdIsDroppedWithoutAnyEffect)
{
    const Json row = notify(m_userId, QStringLiteral("loaded"));
    awaitTask(m_push.start(m_userId));
    ASSERT_EQ(m_push.items().size(), 1);

    QSignalSpy incoming(&m_push, &Push::incoming);
    QSignalSpy changed(&m_push, &Push::changed);
    auto *channel = m_client->channel(QStringLiteral("notifications:") + m_userId);
    emit channel->inserted(row);
    EXPECT_EQ(incoming.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_push.items().size(), 1);

    Json fresh = row;
    fresh["id"] = "another-id";
    emit channel->inserted(fresh);
    emit channel->inserted(Json{{"id", "broken"}}); // unreadable: lost
    EXPECT_EQ(incoming.count(), 1);
    ASSERT_EQ(m_push.items().size(), 2);
    EXPECT_EQ(m_push.items()[0].id, "another-id") << "new arrivals go first";
}

TEST_F(PushTest, MarkAllReadWithNothingUnreadMakesNoCall)
{
    awaitTask(m_push.start(m_userId));
    m_net.clearRequests();
    QSignalSpy changed(&m_push, &Push::changed);
    awaitTask(m_push.markAllRead());
    EXPECT_EQ(callsTo(QStringLiteral("mark_notifications_read")), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PushTest, MarkAllReadMarksHereAtOnceAndOnTheService)
{
    notify(m_userId, QStringLiteral("one"));
    notify(m_userId, QStringLiteral("two"));
    awaitTask(m_push.start(m_userId));
    ASSERT_EQ(m_push.unread(), 2);

    awaitTask(m_push.markAllRead());
    EXPECT_EQ(m_push.unread(), 0);
    EXPECT_EQ(callsTo(QStringLiteral("mark_notifications_read")), 1);

    // The service holds the marks: a fresh load shows them read.
    awaitTask(m_push.stop());
    awaitTask(m_push.start(m_userId));
    ASSERT_EQ(m_push.items().size(), 2);
    EXPECT_EQ(m_push.unread(), 0);
}

TEST_F(PushTest, FailedMarkKeepsTheLocalMarks)
{
    notify(m_userId, QStringLiteral("one"));
    awaitTask(m_push.start(m_userId));
    m_net.setOffline(true);
    awaitTask(m_push.markAllRead());
    EXPECT_EQ(m_push.unread(), 0);
}

TEST_F(PushTest, StartingTwiceForOneUserLoadsOnce)
{
    awaitTask(m_push.start(m_userId));
    m_net.clearRequests();
    awaitTask(m_push.start(m_userId));
    EXPECT_EQ(callsTo(QStringLiteral("/rest/v1/notifications")), 0);
}

TEST_F(PushTest, OpenedPassesTheNotificationOn)
{
    QSignalSpy opened(&m_push, &Push::opened);
    AppNotification n;
    n.id = QStringLiteral("n1");
    m_push.open(n);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<AppNotification>().id, "n1");
}

} // namespace
} // namespace mirovel::app
