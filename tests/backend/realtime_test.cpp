/*
 * Exercises the realtime hub of a service through in-process connections. A test joins a channel
 * with a Socket, causes a database change through an RPC or a REST call, and then looks through
 * the frames the Socket has kept. Nothing waits for delivery: replies and events must have arrived
 * by the time the call that caused them returns. Timeouts follow the fixture's clock, so a test
 * first advances it and then has the hub sweep.
 */
#include "backend/procedures.h"
#include "backend/realtime.h"
#include "service_fixture.h"

#include <stdexcept>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** A client end of a realtime connection that keeps every frame it receives. */
struct Socket
{
    RealtimeConnection *connection = nullptr;
    QList<Json> frames;
    bool closed = false;

    // Both handlers capture this, so a Socket must stay where it was built and outlive whatever
    // the hub may still send to it. The connection is also the context object, so Qt drops the
    // handlers when it is destroyed.
    explicit Socket(Realtime &hub) : connection(hub.connect())
    {
        QObject::connect(connection, &RealtimeConnection::frame, connection,
                         [this](const Json &f) { frames.append(f); });
        QObject::connect(connection, &RealtimeConnection::closed, connection, [this] { closed = true; });
    }

    // Gives the last frame that arrived during the call, or a null Json if none did. A reply
    // delivered later would be kept in frames but not returned here.
    Json send(const Json &frame)
    {
        const qsizetype before = frames.size();
        connection->send(frame);
        return frames.size() > before ? frames.last() : Json();
    }

    // The topic's user, the token and the filter's user are separate arguments so that a test can
    // make them disagree.
    Json join(const QString &topicUser, const QString &token, const QString &filterUser,
              const char *table = "notifications")
    {
        return send(
            Json{{"topic", ("notifications:" + topicUser).toStdString()},
                 {"event", "join"},
                 {"payload",
                  {{"access_token", token.toStdString()},
                   {"changes", Json::array({{{"event", "INSERT"},
                                             {"schema", "public"},
                                             {"table", table},
                                             {"filter", ("user_id=eq." + filterUser).toStdString()}}})}}},
                 {"ref", "1"}});
    }

    QList<Json> events(const char *event) const
    {
        QList<Json> found;
        for (const Json &f : frames)
            if (f["event"] == event)
                found.append(f);
        return found;
    }
};

// Provides an owner with a company, and Ben, whom inviteBen() brings into it. The owner's locale
// is en, the language in which the first test expects the notification.
class RealtimeTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        owner = confirmedUser(QStringLiteral("owner@b.co"), QStringLiteral("Olta"), QStringLiteral("en"));
        ben = confirmedUser(QStringLiteral("ben@b.co"), QStringLiteral("Ben"));
        company = companyOf(owner);
    }

    // Leaves the owner one member_joined notification. A failed ASSERT ends only this helper, not
    // the test that called it.
    void inviteBen()
    {
        ASSERT_EQ(
            rpc(QStringLiteral("invite_member"),
                Json{{"p_company", company.toStdString()}, {"p_email", "ben@b.co"}, {"p_role", "sales"}},
                owner)
                .status,
            200);
    }

    TestUser owner;
    TestUser ben;
    QString company;
};

} // namespace

TEST_F(RealtimeTest, ANotificationReachesItsRecipientOncePerSubscription)
{
    Socket ownerSocket(service().realtime());
    Socket ownerSecondDevice(service().realtime());
    Socket benSocket(service().realtime());
    EXPECT_EQ(ownerSocket.join(owner.id, owner.accessToken, owner.id)["payload"], (Json{{"status", "ok"}}));
    EXPECT_EQ(ownerSecondDevice.join(owner.id, owner.accessToken, owner.id)["payload"]["status"], "ok");
    EXPECT_EQ(benSocket.join(ben.id, ben.accessToken, ben.id)["payload"]["status"], "ok");
    // Joining the same topic again replaces the subscription instead of doubling it.
    EXPECT_EQ(ownerSocket.join(owner.id, owner.accessToken, owner.id)["payload"]["status"], "ok");

    inviteBen();

    for (Socket *socket : {&ownerSocket, &ownerSecondDevice}) {
        const auto events = socket->events("postgres_changes");
        // The first socket joined twice, so an added instead of a replaced subscription would give
        // it 2 events.
        ASSERT_EQ(events.size(), 1);
        const Json &payload = events[0]["payload"];
        EXPECT_EQ(events[0]["topic"], ("notifications:" + owner.id).toStdString());
        EXPECT_EQ(payload["type"], "INSERT");
        EXPECT_EQ(payload["schema"], "public");
        EXPECT_EQ(payload["table"], "notifications");
        EXPECT_TRUE(payload["commit_timestamp"].is_string());
        EXPECT_EQ(payload["record"]["kind"], "member_joined");
        EXPECT_EQ(payload["record"]["user_id"], owner.id.toStdString());
        EXPECT_EQ(payload["record"]["title"], "New team member");
        EXPECT_EQ(payload["record"]["body"], "Ben · Sales");
        EXPECT_TRUE(payload["record"].contains("created_at"));
        EXPECT_TRUE(payload["record"]["read_at"].is_null());
    }
    // Ben's channel never sees another user's rows.
    EXPECT_TRUE(benSocket.events("postgres_changes").isEmpty());
}

TEST_F(RealtimeTest, ARolledBackNotificationIsNeverSent)
{
    Socket socket(service().realtime());
    socket.join(owner.id, owner.accessToken, owner.id);
    // The hook throws when the procedure reports this step, so the invitation ends in a 500 before
    // its transaction is committed.
    service().procedures().setStepHook([](const QString &step) {
        if (step == QLatin1String("invite_member:joined"))
            throw std::runtime_error("crash before the commit");
    });
    EXPECT_EQ(rpc(QStringLiteral("invite_member"),
                  Json{{"p_company", company.toStdString()}, {"p_email", "ben@b.co"}, {"p_role", "sales"}},
                  owner)
                  .status,
              500);
    EXPECT_TRUE(socket.events("postgres_changes").isEmpty());
    // With the hook gone the same invitation succeeds. A total of 1 shows that the failed
    // attempt's notification was dropped; one held until the next commit would make it 2.
    service().procedures().setStepHook({});
    inviteBen();
    EXPECT_EQ(socket.events("postgres_changes").size(), 1);
}

TEST_F(RealtimeTest, AMemberWhoseAccessIsSwitchedOnAgainHearsItOnTheirChannelWhileOff)
{
    inviteBen();
    Socket benSocket(service().realtime());
    // The two filters limit the owner's PATCH to Ben's row in this company.
    const auto setAccess = [this](bool on) {
        return call("PATCH", QStringLiteral("/rest/v1/memberships"), Json{{"is_active", on}},
                    owner.accessToken,
                    {{QStringLiteral("user_id"), QStringLiteral("eq.") + ben.id},
                     {QStringLiteral("company_id"), QStringLiteral("eq.") + company}})
            .status;
    };
    ASSERT_EQ(setAccess(false), 204);
    // Off, the member still joins their own channel, and hears when the owner lets them in again.
    EXPECT_EQ(benSocket.join(ben.id, ben.accessToken, ben.id)["payload"]["status"], "ok");
    ASSERT_EQ(setAccess(true), 204);
    // The invitation came before this socket existed and the switch-off before its join, so the
    // one event can only come from restoring the access.
    const auto events = benSocket.events("postgres_changes");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0]["payload"]["record"]["kind"], "access_restored");
    EXPECT_EQ(events[0]["payload"]["record"]["data"]["company_id"], company.toStdString());
}

TEST_F(RealtimeTest, JoinsAreBoundToTheTokensUser)
{
    Socket socket(service().realtime());
    // Ben's id and token are the valid starting point, and a row departs from it as its name
    // tells. The last row has the right user and token, and so gets unsupported instead of
    // unauthorized.
    struct Case
    {
        const char *name;
        QString topicUser, token, filterUser;
        const char *table;
        const char *reason;
    };
    const QList<Case> cases = {
        {"someone else's topic", owner.id, ben.accessToken, owner.id, "notifications", "unauthorized"},
        {"someone else's filter", ben.id, ben.accessToken, owner.id, "notifications", "unauthorized"},
        {"no token", ben.id, QString(), ben.id, "notifications", "unauthorized"},
        {"unknown token", ben.id, QStringLiteral("made-up"), ben.id, "notifications", "unauthorized"},
        {"another table", ben.id, ben.accessToken, ben.id, "quotes", "unsupported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = socket.join(c.topicUser, c.token, c.filterUser, c.table);
        EXPECT_EQ(reply["event"], "reply");
        EXPECT_EQ(reply["ref"], "1");
        EXPECT_EQ(reply["payload"], (Json{{"status", "error"}, {"reason", c.reason}}));
    }
    // The invitation notifies the owner, whose rows the first two joins asked for. No event here
    // shows that a refused join leaves no subscription behind.
    inviteBen();
    EXPECT_TRUE(socket.events("postgres_changes").isEmpty());
}

TEST_F(RealtimeTest, MalformedFramesAreRefused)
{
    Socket socket(service().realtime());
    // The frames go from wrong JSON types to objects with an unusable payload or an unknown event.
    // Some carry no ref, so the replies' refs are not compared.
    const QList<Json> frames = {
        Json("join"),
        Json::array({1, 2}),
        Json{{"topic", "notifications:x"}, {"event", "join"}, {"payload", "token"}, {"ref", "1"}},
        Json{{"topic", "notifications:x"},
             {"event", "join"},
             {"payload", {{"access_token", owner.accessToken.toStdString()}, {"changes", {1}}}}},
        Json{{"topic", "notifications:x"}, {"event", "access_token"}, {"payload", 5}},
        Json{{"topic", "x"}, {"event", "dance"}},
    };
    for (const Json &frame : frames) {
        SCOPED_TRACE(frame.dump());
        const Json reply = socket.send(frame);
        EXPECT_EQ(reply["event"], "reply");
        EXPECT_EQ(reply["payload"]["status"], "error");
    }
    // A valid join on the same socket still works, so refused frames neither close the connection
    // nor leave it unusable.
    EXPECT_EQ(socket.join(owner.id, owner.accessToken, owner.id)["payload"]["status"], "ok");
}

TEST_F(RealtimeTest, LeaveEndsTheSubscription)
{
    Socket socket(service().realtime());
    socket.join(owner.id, owner.accessToken, owner.id);
    EXPECT_EQ(socket.send(Json{{"topic", ("notifications:" + owner.id).toStdString()},
                               {"event", "leave"},
                               {"payload", Json::object()},
                               {"ref", "2"}})["payload"]["status"],
              "ok");
    inviteBen();
    EXPECT_TRUE(socket.events("postgres_changes").isEmpty());
}

TEST_F(RealtimeTest, SignOutClosesTheChannelAtOnce)
{
    Socket socket(service().realtime());
    socket.join(owner.id, owner.accessToken, owner.id);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), owner.accessToken).status, 204);
    // The close arrives without advancing the clock or sweeping, so the sign-out itself must cause
    // it.
    const auto closes = socket.events("close");
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0]["topic"], ("notifications:" + owner.id).toStdString());
    // The owner needs a new session to send the invitation. The socket does not join again, and
    // the new session must not revive its old subscription.
    owner = fromSession(signIn(owner.email, QStringLiteral("password-123")).bodyJson());
    inviteBen();
    EXPECT_TRUE(socket.events("postgres_changes").isEmpty());
}

TEST_F(RealtimeTest, ExpiredTokensGetAMinuteForANewOne)
{
    Socket kept(service().realtime());
    Socket lapsed(service().realtime());
    kept.join(owner.id, owner.accessToken, owner.id);
    lapsed.join(owner.id, owner.accessToken, owner.id);
    advance(3600 - 61 + 30); // the token expired 30 s ago
    const Response renewed = refresh(owner.refreshToken);
    ASSERT_EQ(renewed.status, 200);
    const QString fresh = QString::fromStdString(renewed.bodyJson()["access_token"].get<std::string>());
    const Json topic = ("notifications:" + owner.id).toStdString();
    EXPECT_EQ(kept.send(Json{{"topic", topic},
                             {"event", "access_token"},
                             {"payload", {{"access_token", fresh.toStdString()}}},
                             {"ref", "3"}})["payload"]["status"],
              "ok");
    // A token of someone else never moves the channel over.
    EXPECT_EQ(kept.send(Json{{"topic", topic},
                             {"event", "access_token"},
                             {"payload", {{"access_token", ben.accessToken.toStdString()}}},
                             {"ref", "4"}})["payload"]["reason"],
              "unauthorized");
    // Both sockets send a heartbeat because 60 s of silence would close them too. At the sweep it
    // is 31 s old, so only the token's age can end a channel.
    lapsed.send(Json{{"topic", "system"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "5"}});
    kept.send(Json{{"topic", "system"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "6"}});
    // This makes 30 + 31 = 61 s since the expiry, one second past the minute. The channel with the
    // renewed token stays open, even after the refused attempt with Ben's token.
    advance(31);
    service().realtime().sweep();
    EXPECT_TRUE(kept.events("close").isEmpty());
    ASSERT_EQ(lapsed.events("close").size(), 1);
    EXPECT_EQ(lapsed.events("close")[0]["payload"]["reason"], "token_expired");
}

TEST_F(RealtimeTest, HeartbeatsKeepASocketOpenAndSilenceClosesIt)
{
    Socket socket(service().realtime());
    EXPECT_EQ(socket.send(Json{{"topic", "system"},
                               {"event", "heartbeat"},
                               {"payload", Json::object()},
                               {"ref", "7"}})["payload"]["status"],
              "ok");
    // The limit is inclusive: 59 s after the heartbeat a sweep leaves the socket open, and at 59 +
    // 1 = 60 s it closes it.
    advance(59);
    service().realtime().sweep();
    EXPECT_FALSE(socket.closed);
    advance(1);
    service().realtime().sweep();
    EXPECT_TRUE(socket.closed);
}
