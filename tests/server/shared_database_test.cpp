/*
 * Runs two server programs side by side on one PostgreSQL database and checks that what happens
 * through the first is seen through the second. The fixture provides the database address and a
 * temporary folder; a test starts both servers with them, talks to them over HTTP or a realtime
 * connection, and lets them stop when it ends. Since the two have separate data folders and ports,
 * the database is what they share. A server's port is known only once its constructor has
 * returned, so the tests check it before connecting any client.
 */
#include "postgres_cluster.h"
#include "raw_http_client.h"
#include "realtime_client.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::test;

namespace {

/** A mirovel-server program on a free loopback port of its own; stopped with SIGTERM at the end. */
class ServerProcess
{
public:
    // Blocks until the server has printed its address, has ended, or 30 seconds have passed.
    // Failure is not thrown: the port then stays 0, which the tests assert against, printing
    // errors() as the reason.
    ServerProcess(const QString &dbUrl, const QString &dataDir)
    {
        // Starting from the inherited environment keeps things such as library paths for the
        // child; insert() replaces an inherited value of the same name.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MIROVEL_DB"), dbUrl);
        // Port 0 lets the system pick a free port, so two servers can run at once; the real number
        // has to be read from the log below.
        environment.insert(QStringLiteral("MIROVEL_LISTEN"), QStringLiteral("127.0.0.1:0"));
        environment.insert(QStringLiteral("MIROVEL_AUTOCONFIRM"), QStringLiteral("true"));
        environment.insert(QStringLiteral("MIROVEL_DATA_DIR"), dataDir);
        environment.insert(QStringLiteral("MIROVEL_WORKERS"), QStringLiteral("2"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(QStringLiteral(MIROVEL_SERVER_BIN));
        m_process.start();
        static const QRegularExpression listening(
            QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
        (void)QTest::qWaitFor(
            [&] {
                m_errors += m_process.readAllStandardError();
                const auto match = listening.match(QString::fromUtf8(m_errors));
                if (match.hasMatch())
                    m_port = quint16(match.captured(1).toUInt());
                // A process that has ended will never print its port, so waiting stops early
                // instead of using up the 30 seconds.
                return m_port != 0 || m_process.state() == QProcess::NotRunning;
            },
            30000);
    }

    // Asks first and kills only after 15 seconds, then waits again so that the process has ended
    // before its QProcess is destroyed. If the test has already stopped the server, the waits
    // return at once and there is nothing left to kill.
    ~ServerProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(15000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }
    // Holds what the constructor read while waiting for the port; later output is not added.
    QByteArray errors() const { return m_errors; }
    // Only waits, so call terminate() first. Call it once: waitForFinished() gives false for a
    // process already known to have ended.
    bool stoppedCleanly() { return m_process.waitForFinished(15000) && m_process.exitCode() == 0; }
    void terminate() { m_process.terminate(); }

private:
    QProcess m_process;
    QByteArray m_errors;
    quint16 m_port = 0;
};

// SetUp runs before each test and asks for a database there, which lets both tests sign up the
// same e-mail addresses.
class SharedDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_cluster = mirovel::test::PostgresCluster::shared();
        // Without a cluster the tests are skipped, not failed; GTEST_SKIP also returns from SetUp,
        // so the null pointer is not used below.
        if (!m_cluster)
            GTEST_SKIP() << mirovel::test::PostgresCluster::unavailableReason().toStdString();
        m_dbUrl = m_cluster->createDatabase();
    }

    mirovel::test::PostgresCluster *m_cluster = nullptr;
    QString m_dbUrl;
    // Outlives the servers, which are locals of the test body, so the folder is removed only after
    // they have stopped.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SharedDatabaseTest, AnInsertThroughOneServerReachesASubscriberOfTheOther)
{
    ServerProcess first(m_dbUrl, m_dir.filePath(QStringLiteral("a")));
    ServerProcess second(m_dbUrl, m_dir.filePath(QStringLiteral("b")));
    ASSERT_NE(first.port(), 0) << first.errors().toStdString();
    ASSERT_NE(second.port(), 0) << second.errors().toStdString();

    RawHttpClient http(first.port());
    QString ownerId;
    const QString owner = signUp(http, QStringLiteral("owner@shared.test"), &ownerId);
    signUp(http, QStringLiteral("ben@shared.test"));
    const RawResponse company = http.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();

    // The token issued by the first server is good on the second: sessions live in the database.
    RealtimeClient realtime(second.port());
    realtime.join(ownerId, owner);
    // The subscription must be confirmed before the invitation is sent; otherwise the insert could
    // come first and be missed.
    const Json reply = realtime.waitFor("reply");
    ASSERT_TRUE(reply.is_object());
    ASSERT_EQ(reply["payload"]["status"], "ok");

    // Ben already has an account, so the invitation produces the member_joined record awaited
    // below.
    const RawResponse invited = http.exchange(request(
        "POST", "/rest/v1/rpc/invite_member",
        Json{{"p_company", bodyOf(company)}, {"p_email", "ben@shared.test"}, {"p_role", "sales"}}, owner));
    ASSERT_EQ(invited.status, 200) << invited.body.toStdString();

    const Json change = realtime.waitFor("postgres_changes");
    ASSERT_TRUE(change.is_object()) << "the insert did not reach the other server's subscriber";
    EXPECT_EQ(change["payload"]["record"]["kind"], "member_joined");
    // Leaves half a second for a second copy to arrive, as waitFor returns on the first one.
    QTest::qWait(500);
    int deliveries = 0;
    // Counts over the frames received, including the one already waited for, hence 1 and not 0.
    // The is_object() check comes first because a lookup by key needs an object.
    for (const Json &frame : realtime.frames)
        deliveries += frame.is_object() && frame["event"] == "postgres_changes";
    EXPECT_EQ(deliveries, 1) << "delivered more than once to one subscription";

    // Stopped while the subscriber is still connected, so an open realtime connection must not
    // keep the server from exiting with code 0.
    second.terminate();
    EXPECT_TRUE(second.stoppedCleanly()) << second.errors().toStdString();
}

TEST_F(SharedDatabaseTest, SignOutsAndMembershipChangesThroughOneServerApplyAtOnceOnTheOther)
{
    ServerProcess first(m_dbUrl, m_dir.filePath(QStringLiteral("a")));
    ServerProcess second(m_dbUrl, m_dir.filePath(QStringLiteral("b")));
    ASSERT_NE(first.port(), 0) << first.errors().toStdString();
    ASSERT_NE(second.port(), 0) << second.errors().toStdString();

    RawHttpClient viaFirst(first.port());
    RawHttpClient viaSecond(second.port());
    const QString owner = signUp(viaFirst, QStringLiteral("owner@shared.test"));
    const QString ben = signUp(viaFirst, QStringLiteral("ben@shared.test"));
    const RawResponse company = viaFirst.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();
    ASSERT_EQ(
        viaFirst
            .exchange(request(
                "POST", "/rest/v1/rpc/invite_member",
                Json{{"p_company", bodyOf(company)}, {"p_email", "ben@shared.test"}, {"p_role", "sales"}},
                owner))
            .status,
        200);
    // Built once and sent again later, so a changed answer comes from the server's state and not
    // from a different request.
    const QByteArray companies = request("GET", "/rest/v1/companies?select=id,status", Json(), ben);
    const QByteArray ownersRead = request("GET", "/rest/v1/companies?select=id", Json(), owner);
    // The second server keeps both tokens' sessions and memberships from these reads on.
    ASSERT_EQ(bodyOf(viaSecond.exchange(companies)).size(), 1u);
    ASSERT_EQ(bodyOf(viaSecond.exchange(companies))[0]["status"], "active");
    ASSERT_EQ(viaSecond.exchange(ownersRead).status, 200);

    // The owner takes Ben out of the team and signs out, both through the first server; the second
    // follows within moments (before, within the 30 s it kept them).
    const QByteArray target = "/rest/v1/memberships?role=eq.sales";
    // The removal needs the owner's token, so it has to come before the logout that ends that
    // token.
    ASSERT_EQ(viaFirst.exchange(request("PATCH", target, Json{{"is_active", false}}, owner)).status, 204);
    ASSERT_EQ(viaFirst.exchange(request("POST", "/auth/v1/logout", Json(), owner)).status, 204);
    // Taken out, Ben knows the company by its name alone.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The row itself stays; what changes is status, from "active" to null. Checking the
            // size first keeps rows[0] from being read on an empty answer.
            const Json rows = bodyOf(viaSecond.exchange(companies));
            return rows.size() == 1u && rows[0]["status"].is_null();
        },
        3000))
        << "the second server still reads the company for a member taken out";
    // Polls until the token that got 200 above gets 401; three seconds is far shorter than the 30
    // mentioned above.
    EXPECT_TRUE(QTest::qWaitFor([&] { return viaSecond.exchange(ownersRead).status == 401; }, 3000))
        << "the second server still serves a signed-out token";
}
