/*
 * Plays the server's side of a realtime conversation by hand, against a signed-in client whose
 * transport and sockets are fakes. A test asks for a channel, subscribes, opens the newest socket
 * and answers the join with a reply that carries the join's own ref. What the client sent is then
 * read back from that socket, so frame counts start over once a reconnect has made a new one.
 * Heartbeats, reconnects and deferred deletion depend on the event loop, so those tests wait for
 * them with a time limit.
 */
#include "../support/wait_for.h"
#include "client/client.h"
#include "client/realtime_channel.h"
#include "fake_transport.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;
using test::FakeSocket;
using test::FakeTransport;
using test::sessionJson;

class RealtimeChannelTest : public ::testing::Test
{
protected:
    RealtimeChannelTest()
    {
        // The caller owns the socket through the unique_ptr; the list only watches it, and its
        // QPointer turns null when the socket is deleted.
        transport.socketFactory = [this] {
            auto socket = std::make_unique<FakeSocket>();
            sockets.append(socket.get());
            return socket;
        };
        // Any request gets the same session, good for another hour (3600 s). Its access token "a1"
        // is the one the join frame is expected to carry.
        transport.handler = [](const backend::Request &) {
            return backend::Response::json(
                200, sessionJson("a1", "r1", QDateTime::currentSecsSinceEpoch() + 3600));
        };
        // Comes last because signing in already needs the handler, and channels opened by the
        // tests need the token it brings.
        test::waitFor(client.signInWithPassword("ana@example.com", "secret-pass"));
    }

    // The newest socket, which after a reconnect is the second one. Call it only after a channel
    // has subscribed and while that socket lives, as an empty list or a deleted socket would be
    // dereferenced.
    FakeSocket &socket() { return *sockets.back(); }

    // Copies the matching frames in the order they were sent, so a list taken earlier doesn't grow
    // when more frames go out.
    QList<Json> framesWith(const std::string &event)
    {
        QList<Json> found;
        for (const Json &f : socket().sent)
            if (f["event"] == event)
                found.append(f);
        return found;
    }

    // Opens the socket and accepts the join.
    RealtimeChannel *joinedChannel()
    {
        RealtimeChannel *channel = client.channel("notifications:u1");
        channel->subscribeInserts("notifications", "user_id=eq.u1");
        socket().openNow();
        // The ref is taken from the frame that was really sent, so the reply answers this join
        // whatever number the client gave it.
        const Json join = framesWith("join").back();
        socket().receive(Json{{"topic", "notifications:u1"},
                              {"event", "reply"},
                              {"payload", {{"status", "ok"}}},
                              {"ref", join["ref"]}});
        return channel;
    }

    FakeTransport transport;
    QList<QPointer<FakeSocket>> sockets;
    // Declared last, so it is built after the transport it is given and destroyed before both the
    // transport and the socket list. The 5 ms heartbeat and 1 ms pause let the timed tests finish
    // far inside their 2000 ms limits.
    Client client{transport, nullptr, [] {
                      ClientOptions o;
                      o.heartbeat = 5ms;
                      o.reconnectPauses = {1ms};
                      return o;
                  }()};
};

TEST_F(RealtimeChannelTest, JoinFrameAsksForTheUsersInserts)
{
    RealtimeChannel *channel = client.channel("notifications:u1");
    // Asking again for the same topic gives the same object, not a second channel.
    EXPECT_EQ(client.channel("notifications:u1"), channel);
    channel->subscribeInserts("notifications", "user_id=eq.u1");
    ASSERT_EQ(sockets.size(), 1);
    EXPECT_TRUE(socket().sent.isEmpty()); // nothing before the socket opens
    socket().openNow();
    const auto joins = framesWith("join");
    ASSERT_EQ(joins.size(), 1);
    EXPECT_EQ(joins[0]["topic"], "notifications:u1");
    // The whole payload is compared, so an extra or missing key fails too.
    EXPECT_EQ(joins[0]["payload"], (Json{{"access_token", "a1"},
                                         {"changes", Json::array({Json{{"event", "INSERT"},
                                                                       {"schema", "public"},
                                                                       {"table", "notifications"},
                                                                       {"filter", "user_id=eq.u1"}}})}}));
    // Sending the join is not enough: without a reply the channel stays in Joining.
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Joining);
}

TEST_F(RealtimeChannelTest, DeliversInsertedRecordsOnceJoined)
{
    RealtimeChannel *channel = client.channel("notifications:u1");
    QList<Json> records;
    int subscribed = 0;
    QObject::connect(channel, &RealtimeChannel::inserted, channel, [&](const Json &r) { records.append(r); });
    QObject::connect(channel, &RealtimeChannel::subscribed, channel, [&] { ++subscribed; });
    channel->subscribeInserts("notifications", "user_id=eq.u1");
    socket().openNow();
    // The same change arrives three times: before the join reply, after it, and under another
    // topic. Only the second may be delivered, hence one record at the end.
    const Json change{{"topic", "notifications:u1"},
                      {"event", "postgres_changes"},
                      {"payload",
                       {{"type", "INSERT"},
                        {"schema", "public"},
                        {"table", "notifications"},
                        {"record", {{"id", "n1"}, {"title", "T"}}}}}};
    socket().receive(change); // before the reply: not yet subscribed
    socket().receive(Json{{"topic", "notifications:u1"},
                          {"event", "reply"},
                          {"payload", {{"status", "ok"}}},
                          {"ref", framesWith("join")[0]["ref"]}});
    socket().receive(change);
    // Only the topic differs from the delivered frame, so this shows that the topic alone keeps it
    // out.
    socket().receive(Json{{"topic", "other"}, {"event", "postgres_changes"}, {"payload", change["payload"]}});
    EXPECT_EQ(subscribed, 1);
    ASSERT_EQ(records.size(), 1);
    // The signal hands over the row under "record", not the payload around it.
    EXPECT_EQ(records[0]["id"], "n1");
}

TEST_F(RealtimeChannelTest, RefusedJoinReportsTheReason)
{
    RealtimeChannel *channel = client.channel("notifications:u2");
    QString reason;
    QObject::connect(channel, &RealtimeChannel::failed, channel, [&](const QString &r) { reason = r; });
    channel->subscribeInserts("notifications", "user_id=eq.u2");
    socket().openNow();
    // A refusal is the same reply event as an acceptance; the status tells them apart, and the
    // reason text reaches the signal unchanged.
    socket().receive(Json{{"topic", "notifications:u2"},
                          {"event", "reply"},
                          {"payload", {{"status", "error"}, {"reason", "unauthorized"}}},
                          {"ref", framesWith("join")[0]["ref"]}});
    EXPECT_EQ(reason, QStringLiteral("unauthorized"));
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Failed);
}

TEST_F(RealtimeChannelTest, HeartbeatsGoToTheSystemTopic)
{
    joinedChannel();
    // At 5 ms several heartbeats may have gone out by now, so the test asks for at least one and
    // gives no exact count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !framesWith("heartbeat").isEmpty(); }, 2000));
    EXPECT_EQ(framesWith("heartbeat")[0]["topic"], "system");
}

TEST_F(RealtimeChannelTest, RenewedTokenIsPassedOn)
{
    joinedChannel();
    // Replaced before the refresh, so that the refresh is answered with "a2" while the channel had
    // joined with "a1".
    transport.handler = [](const backend::Request &) {
        return backend::Response::json(200,
                                       sessionJson("a2", "r2", QDateTime::currentSecsSinceEpoch() + 3600));
    };
    test::waitFor(client.refreshSession());
    // A joined channel gets the new token in a frame of its own, sent once under the channel's
    // topic.
    const auto tokens = framesWith("access_token");
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens[0]["topic"], "notifications:u1");
    EXPECT_EQ(tokens[0]["payload"]["access_token"], "a2");
}

TEST_F(RealtimeChannelTest, LostSocketReconnectsAndJoinsAgain)
{
    RealtimeChannel *channel = joinedChannel();
    int subscribed = 0;
    // Connected after the first join was accepted, so the count covers the second join alone.
    QObject::connect(channel, &RealtimeChannel::subscribed, channel, [&] { ++subscribed; });
    socket().closeNow();
    // The factory appends the new socket, and from here on socket() and framesWith() look at that
    // one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sockets.size() == 2; }, 2000));
    socket().openNow();
    const auto joins = framesWith("join");
    // One, although two joins were sent in all: the first went out on the lost socket.
    ASSERT_EQ(joins.size(), 1);
    socket().receive(Json{{"topic", "notifications:u1"},
                          {"event", "reply"},
                          {"payload", {{"status", "ok"}}},
                          {"ref", joins[0]["ref"]}});
    EXPECT_EQ(subscribed, 1);
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Joined);
}

TEST_F(RealtimeChannelTest, ClosedByTheServiceJoinsAgainWithTheNextToken)
{
    RealtimeChannel *channel = joinedChannel();
    bool closed = false;
    QObject::connect(channel, &RealtimeChannel::closed, channel, [&] { closed = true; });
    // This closes the channel, not the socket. The connection stays up, which is why both joins
    // are later found on the same socket.
    socket().receive(Json{{"topic", "notifications:u1"}, {"event", "close"}, {"payload", Json::object()}});
    EXPECT_TRUE(closed);
    EXPECT_EQ(channel->state(), RealtimeChannel::State::Closed);
    transport.handler = [](const backend::Request &) {
        return backend::Response::json(200,
                                       sessionJson("a2", "r2", QDateTime::currentSecsSinceEpoch() + 3600));
    };
    test::waitFor(client.refreshSession());
    const auto joins = framesWith("join");
    // The first is the fixture's join with "a1"; the second follows the refresh and must carry
    // "a2", without another call to subscribeInserts.
    ASSERT_EQ(joins.size(), 2);
    EXPECT_EQ(joins[1]["payload"]["access_token"], "a2");
}

TEST_F(RealtimeChannelTest, RemovedChannelLeavesAndClosesTheSocket)
{
    RealtimeChannel *channel = joinedChannel();
    QPointer<FakeSocket> first = sockets.back();
    client.removeChannel(channel);
    // The leave frame is stored in the socket itself, so it could not be read below if removal
    // deleted the socket at once.
    ASSERT_FALSE(first.isNull()); // deleted later, after the leave went out
    const auto leaves = framesWith("leave");
    ASSERT_EQ(leaves.size(), 1);
    EXPECT_EQ(leaves[0]["topic"], "notifications:u1");
    // Waiting runs the event loop, which the deferred deletion needs; the QPointer then turns null
    // by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
}

} // namespace
} // namespace mirovel::client
