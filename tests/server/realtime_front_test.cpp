#include "realtime_client.h"
#include "server_fixture.h"

using namespace mirovel;
using namespace mirovel::test;

namespace {

class RealtimeFrontTest : public ServerFixtureBySecurity
{
};

} // namespace

TEST_P(RealtimeFrontTest, JoinedChannelReceivesTheCommittedInsert)
{
    RawHttpClient http(port(), security());
    QString ownerId;
    const QString owner = signUp(http, QStringLiteral("owner@rt.test"), &ownerId);
    signUp(http, QStringLiteral("ben@rt.test"));
    const RawResponse company = http.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();

    RealtimeClient realtime(port(), {}, security());
    ASSERT_EQ(realtime.socket.state(), QAbstractSocket::ConnectedState);
    realtime.join(ownerId, owner);
    const Json reply = realtime.waitFor("reply");
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["payload"]["status"], "ok");

    const RawResponse invited = http.exchange(request(
        "POST", "/rest/v1/rpc/invite_member",
        Json{{"p_company", bodyOf(company)}, {"p_email", "ben@rt.test"}, {"p_role", "sales"}}, owner));
    ASSERT_EQ(invited.status, 200) << invited.body.toStdString();

    const Json change = realtime.waitFor("postgres_changes");
    ASSERT_TRUE(change.is_object()) << "no insert arrived";
    EXPECT_EQ(change["payload"]["record"]["kind"], "member_joined");
    EXPECT_EQ(change["payload"]["record"]["user_id"], ownerId.toStdString());
}

TEST_P(RealtimeFrontTest, ForeignTokenIsRefusedOnTheChannel)
{
    RawHttpClient http(port(), security());
    QString ownerId;
    signUp(http, QStringLiteral("owner@rt.test"), &ownerId);
    const QString other = signUp(http, QStringLiteral("other@rt.test"));
    RealtimeClient realtime(port(), {}, security());
    realtime.join(ownerId, other);
    const Json reply = realtime.waitFor("reply");
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["payload"]["status"], "error");
    EXPECT_EQ(reply["payload"]["reason"], "unauthorized");
}

TEST_P(RealtimeFrontTest, WrongKeyAndGarbageFramesCloseTheSocket)
{
    start([](server::ServerSettings &s) { s.service.publishableKey = QStringLiteral("pk_test"); });
    RealtimeClient wrongKey(port(), QStringLiteral("?apikey=other"), security());
    EXPECT_TRUE(QTest::qWaitFor([&] { return wrongKey.closed; }, 5000));

    RealtimeClient garbage(port(), QStringLiteral("?apikey=pk_test"), security());
    ASSERT_EQ(garbage.socket.state(), QAbstractSocket::ConnectedState);
    garbage.socket.sendTextMessage(QStringLiteral("not json"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return garbage.closed; }, 5000));

    // An object nested deeper than any JSON the service reads.
    RealtimeClient deep(port(), QStringLiteral("?apikey=pk_test"), security());
    ASSERT_EQ(deep.socket.state(), QAbstractSocket::ConnectedState);
    deep.socket.sendTextMessage(
        QStringLiteral(R"({"topic":"phoenix","event":"heartbeat","ref":"1","payload":)") +
        QStringLiteral(R"({"a":)").repeated(70) + QStringLiteral("1") + QStringLiteral("}").repeated(71));
    EXPECT_TRUE(QTest::qWaitFor([&] { return deep.closed; }, 5000));
    expectStillServing();
}

INSTANTIATE_TEST_SUITE_P(Security, RealtimeFrontTest, ::testing::Values(Security::Plain, Security::Tls),
                         RealtimeFrontTest::nameOf);
