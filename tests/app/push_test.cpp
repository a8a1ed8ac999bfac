/*
 * Runs the fixture's Push against the in-process service. Rows are written on the service's thread
 * and reach the list in one of three ways: the load in start(), the user's realtime channel, or
 * the catch-up read after the channel has joined again. Tests of live arrival first wait for the
 * channel to be joined, since the end of start() alone does not promise that. Others emit the
 * channel's signals by hand, which makes a repeated row or a rejoin happen at a chosen moment.
 */
#include "app/push.h"
#include "backend/notifier.h"
#include "backend/service.h"
#include "client/realtime_channel.h"
#include "service_fixture.h"

#include <QSignalSpy>

namespace mirovel::app {
namespace {

class PushTest : public test::ServiceFixture
{
protected:
    // This also signs the account in on m_client, the client that m_push was built on.
    void SetUp() override { m_userId = createAccount(QStringLiteral("ana@example.com")); }

    /** Inserts a notification for `userId` as the service's own features do; returns its row.
     *  Unpublished, it is stored but never sent live, as while the app was disconnected. */
    Json notify(const QString &userId, const QString &title, const Json &data = Json::object(),
                bool publish = true)
    {
        // The store and the realtime hub are used on the service's own thread. The lambda captures
        // copies, so it holds no reference to this call's arguments there.
        return mirovel::test::waitFor(m_transport.onServiceThread([=](backend::Service &service) {
            backend::Notifier notifier(service.store(), &service.realtime());
            Json row = notifier.insert(userId, QString(), engine::NotificationKind::quoteAccepted, title,
                                       QStringLiteral("Ana · 1.234,50 €"), data);
            if (publish)
                notifier.publish();
            return row;
        }));
    }

    client::RealtimeChannel *channelOf(const QString &userId)
    {
        // The name must be the one Push itself subscribes to, because tests emit signals on the
        // channel returned here and expect Push to react.
        return m_client->channel(QStringLiteral("notifications:") + userId);
    }

    bool joined(const QString &userId)
    {
        // Gives up after waitUntil's default of five seconds and returns false, so callers assert
        // the result.
        return waitUntil(
            [&] { return channelOf(userId)->state() == client::RealtimeChannel::State::Joined; });
    }

    int callsTo(const QString &pathPart) const
    {
        int count = 0;
        // Counts what was recorded since the last clearRequests(), matching any part of the path.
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
    mirovel::test::waitFor(m_push.start(m_userId));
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
    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_EQ(m_push.items().size(), 1);

    QSignalSpy incoming(&m_push, &Push::incoming);
    QSignalSpy changed(&m_push, &Push::changed);
    auto *channel = channelOf(m_userId);
    // Emitting the channel's own signal delivers a row the list already holds, which an ordinary
    // insert could not do on demand.
    emit channel->inserted(row);
    EXPECT_EQ(incoming.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_push.items().size(), 1);

    // Only the id changes. Rows are told apart by id, so equal title and data do not make this one
    // a duplicate.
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
    mirovel::test::waitFor(m_push.start(m_userId));
    // Drops the requests made by start(), so the count below belongs to markAllRead() alone.
    m_net.clearRequests();
    QSignalSpy changed(&m_push, &Push::changed);
    mirovel::test::waitFor(m_push.markAllRead());
    EXPECT_EQ(callsTo(QStringLiteral("mark_notifications_read")), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PushTest, MarkAllReadMarksHereAtOnceAndOnTheService)
{
    notify(m_userId, QStringLiteral("one"));
    notify(m_userId, QStringLiteral("two"));
    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_EQ(m_push.unread(), 2);

    mirovel::test::waitFor(m_push.markAllRead());
    EXPECT_EQ(m_push.unread(), 0);
    // Two unread rows still cost a single call.
    EXPECT_EQ(callsTo(QStringLiteral("mark_notifications_read")), 1);

    // The service holds the marks: a fresh load shows them read.
    mirovel::test::waitFor(m_push.stop());
    // The stop() before this is needed: start() for the user already running loads nothing, and
    // the local marks would answer instead of the service's.
    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_EQ(m_push.items().size(), 2);
    EXPECT_EQ(m_push.unread(), 0);
}

TEST_F(PushTest, FailedMarkKeepsTheLocalMarks)
{
    notify(m_userId, QStringLiteral("one"));
    mirovel::test::waitFor(m_push.start(m_userId));
    m_net.setOffline(true);
    // The failed call does not throw out of markAllRead(), and the marks set beforehand are not
    // taken back.
    mirovel::test::waitFor(m_push.markAllRead());
    EXPECT_EQ(m_push.unread(), 0);
}

TEST_F(PushTest, StartingTwiceForOneUserLoadsOnce)
{
    mirovel::test::waitFor(m_push.start(m_userId));
    m_net.clearRequests();
    mirovel::test::waitFor(m_push.start(m_userId));
    EXPECT_EQ(callsTo(QStringLiteral("/rest/v1/notifications")), 0);
}

TEST_F(PushTest, LiveInsertArrivesOnceAndOthersNever)
{
    // Someone else on the same service, with a notification of their own.
    client::Client other(m_net, nullptr);
    // This client has no auth storage, so its sign-in cannot replace the one stored for m_client.
    mirovel::test::waitFor(other.signUp(QStringLiteral("ben@example.com"), QString::fromLatin1(kPassword)));
    const QString otherId =
        mirovel::test::waitFor(other.verifyOtp(client::OtpType::Signup, QStringLiteral("ben@example.com"),
                                               takeCode(QStringLiteral("ben@example.com"))))
            .userId();

    mirovel::test::waitFor(m_push.start(m_userId));
    QSignalSpy incoming(&m_push, &Push::incoming);
    ASSERT_TRUE(joined(m_userId));

    // Published before the user's own row, so a wrongly delivered one has had its chance by the
    // time the counts are checked.
    notify(otherId, QStringLiteral("not yours"));
    const Json mine = notify(m_userId, QStringLiteral("yours"));
    ASSERT_TRUE(waitUntil([&] { return incoming.count() >= 1; }));
    QTest::qWait(200); // anything else that was coming has come
    ASSERT_EQ(incoming.count(), 1);
    const auto arrived = incoming.at(0).at(0).value<AppNotification>();
    EXPECT_EQ(arrived.id, QString::fromStdString(mine["id"].get<std::string>()));
    EXPECT_EQ(arrived.title, "yours");
    ASSERT_EQ(m_push.items().size(), 1);
    EXPECT_EQ(m_push.items()[0].id, arrived.id);
    EXPECT_EQ(m_push.unread(), 1);
}

TEST_F(PushTest, StopEmptiesTheListAndTheSignalsStayConnected)
{
    notify(m_userId, QStringLiteral("one"));
    mirovel::test::waitFor(m_push.start(m_userId));
    // The spy and the outside connections belong to Push, not to a channel, so they must go on
    // working when stop() and start() change the channel.
    QSignalSpy incoming(&m_push, &Push::incoming);
    mirovel::test::waitFor(m_push.stop());
    EXPECT_TRUE(m_push.items().isEmpty());
    EXPECT_EQ(m_push.unread(), 0);
    EXPECT_TRUE(m_push.userId().isEmpty());

    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_TRUE(joined(m_userId));
    notify(m_userId, QStringLiteral("after the restart"));
    EXPECT_TRUE(waitUntil([&] { return incoming.count() == 1; }));
}

TEST_F(PushTest, FailedLoadStillOpensTheChannel)
{
    // Refuses one request with this path: the load fails, start() still ends normally, and later
    // calls go through.
    m_net.refuse(500, QStringLiteral("internal"), 1, QStringLiteral("/rest/v1/notifications"));
    mirovel::test::waitFor(m_push.start(m_userId));
    EXPECT_TRUE(m_push.items().isEmpty());
    QSignalSpy incoming(&m_push, &Push::incoming);
    ASSERT_TRUE(joined(m_userId));
    notify(m_userId, QStringLiteral("live"));
    EXPECT_TRUE(waitUntil([&] { return incoming.count() == 1; }));
}

TEST_F(PushTest, RejoinCatchesUpWithWhatWasMissedOnce)
{
    const Json seen = notify(m_userId, QStringLiteral("seen"));
    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_TRUE(joined(m_userId));
    QSignalSpy incoming(&m_push, &Push::incoming);

    // Stored but not published, so only the catch-up read can bring this row in.
    const Json missed = notify(m_userId, QStringLiteral("while away"), Json::object(), false);
    emit channelOf(m_userId)->subscribed(); // the channel joined again after a lost connection
    ASSERT_TRUE(waitUntil([&] { return incoming.count() == 1; }));
    // Leaves time for a second announcement, which the wait for a count of 1 would not notice.
    QTest::qWait(100);
    EXPECT_EQ(incoming.count(), 1) << "what was listed already is not announced again";
    ASSERT_EQ(m_push.items().size(), 2);
    EXPECT_EQ(m_push.items()[0].id, QString::fromStdString(missed["id"].get<std::string>()));
    EXPECT_EQ(m_push.items()[1].id, QString::fromStdString(seen["id"].get<std::string>()));
}

TEST_F(PushTest, StartingForAnotherUserEndsTheFirstUsersChannel)
{
    notify(m_userId, QStringLiteral("first user's"));
    mirovel::test::waitFor(m_push.start(m_userId));
    ASSERT_TRUE(joined(m_userId));
    ASSERT_EQ(m_push.items().size(), 1);

    QSignalSpy incoming(&m_push, &Push::incoming);
    mirovel::test::waitFor(m_push.start(QStringLiteral("someone-else")));
    EXPECT_EQ(m_push.userId(), "someone-else");
    notify(m_userId, QStringLiteral("not for the new user"));
    // An absence cannot be waited for, so a row still coming through the old channel gets 200 ms
    // to show itself.
    QTest::qWait(200);
    EXPECT_EQ(incoming.count(), 0);
}

TEST_F(PushTest, OpenedPassesTheNotificationOn)
{
    QSignalSpy opened(&m_push, &Push::opened);
    AppNotification n;
    n.id = QStringLiteral("n1");
    // Push was never started and its list is empty: open() passes on what it is given without
    // looking it up.
    m_push.open(n);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<AppNotification>().id, "n1");
}

} // namespace
} // namespace mirovel::app
