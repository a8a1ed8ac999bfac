/*
 * Checks that a session or membership the service has just used, and may still hold in memory,
 * stops counting at the very next request once it has ended. The tests sign a user in, read once
 * so that the service keeps what it looked up, change something, and read again with the same
 * token. Expiry and keeping times are reached by moving the fixture's clock, not by waiting. The
 * last test needs PostgreSQL: it counts, in the server's log, the statements that one page read
 * costs in different states of the cache.
 */
#include "backend/auth.h"
#include "postgres_cluster.h"
#include "service_fixture.h"

#include <QFile>
#include <functional>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Requests on a token that was used a moment before, so that this service holds its session and
 *  memberships: what ends a session or a membership must still take effect at the next request. */
class SessionCacheTest : public ServiceFixture
{
protected:
    Response readProfiles(const TestUser &user)
    {
        return call("GET", QStringLiteral("/rest/v1/profiles"), Json(), user.accessToken,
                    {{QStringLiteral("select"), QStringLiteral("id")}});
    }

    Response readCompanies(const TestUser &user)
    {
        return call("GET", QStringLiteral("/rest/v1/companies"), Json(), user.accessToken,
                    {{QStringLiteral("select"), QStringLiteral("id,status")}});
    }
};

} // namespace

// The read before `end` makes the service hold the session, and the read after it must be refused.
// A service that answered from its kept copy alone would return 200 there and fail.
TEST_F(SessionCacheTest, EndedSessionsAreRefusedAtOnceThoughJustUsed)
{
    struct Case
    {
        const char *name;
        // Ends the session of `user` in some way; `user` is signed in and its token was just used.
        std::function<void(TestUser &)> end;
    };
    const std::vector<Case> cases = {
        {"sign-out",
         [this](TestUser &user) {
             EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken).status, 204);
         }},
        {"refresh token reused after the grace window",
         [this](TestUser &user) {
             // The first refresh trades the old token for a new session, which `user` takes over
             // through the reference, so the loop's last read uses the new access token. Bringing
             // back the old refresh token after the grace window must end that new session too,
             // not only refuse the stale token.
             const Response first = refresh(user.refreshToken);
             // An ASSERT in a lambda leaves only the lambda; the loop still goes on to its own
             // last check.
             ASSERT_EQ(first.status, 200) << first.body.toStdString();
             const QString stale = user.refreshToken;
             user = fromSession(first.bodyJson());
             ASSERT_EQ(readProfiles(user).status, 200);
             // One second more than the window, so that the reuse below counts as late. The read
             // that follows uses the new session again, as its kept copy may have lapsed while the
             // clock moved.
             advance(m_settings.refreshReuseSeconds + 1);
             ASSERT_EQ(readProfiles(user).status, 200);
             expectError(refresh(stale), 401, "session_expired");
         }},
        {"account deleted",
         [this](TestUser &user) {
             EXPECT_EQ(rpc(QStringLiteral("delete_my_account"), Json::object(), user).status, 200);
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestUser user = confirmedUser(QStringLiteral("cache%1@b.co").arg(n++));
        ASSERT_EQ(readProfiles(user).status, 200);
        c.end(user);
        expectError(readProfiles(user), 401, "session_expired");
    }
}

TEST_F(SessionCacheTest, OtherSessionsOfTheUserKeepWorking)
{
    const TestUser user = confirmedUser(QStringLiteral("two@b.co"));
    // A second sign-in with the password gives the same account a second session with an access
    // token of its own.
    const TestUser other =
        fromSession(signIn(QStringLiteral("two@b.co"), QStringLiteral("password-123")).bodyJson());
    ASSERT_EQ(readProfiles(user).status, 200);
    ASSERT_EQ(readProfiles(other).status, 200);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken).status, 204);
    // Both sessions were in use when one signed out. Dropping too little would let the first
    // through, and ending by user instead of by session would cut off the second.
    expectError(readProfiles(user), 401, "session_expired");
    EXPECT_EQ(readProfiles(other).status, 200);
}

TEST_F(SessionCacheTest, AJustUsedTokenStillExpiresOnTime)
{
    const TestUser user = confirmedUser(QStringLiteral("late@b.co"));
    // confirmedUser moved the clock 61 s past the token's issue.
    advance(3600 - 61 - 5);
    // The token is 61 + 3534 = 3595 seconds old here, five short of its 3600.
    ASSERT_EQ(readProfiles(user).status, 200);
    advance(5);
    // At exactly 3600 seconds the token is already refused. The read five seconds earlier had just
    // used the session, so keeping it must not stretch its life.
    expectError(readProfiles(user), 401, "session_expired");
}

TEST_F(SessionCacheTest, AMemberSetInactiveLosesTheCompanyAtOnce)
{
    const TestUser owner = confirmedUser(QStringLiteral("boss@b.co"));
    const TestUser member = confirmedUser(QStringLiteral("member@b.co"));
    const QString company = companyOf(owner);
    ASSERT_EQ(rpc(QStringLiteral("invite_member"),
                  Json{{"p_company", company.toStdString()}, {"p_email", "member@b.co"}, {"p_role", "sales"}},
                  owner)
                  .status,
              200);
    // Makes the service look up the member's memberships while the company is still active;
    // without this read, the later one would prove nothing about what is kept.
    const Response before = readCompanies(member);
    ASSERT_EQ(before.status, 200);
    ASSERT_EQ(before.bodyJson().size(), 1u) << before.body.toStdString();
    EXPECT_EQ(before.bodyJson()[0]["status"], "active");

    // The owner makes this change, so what is kept for the member has to give way to a request
    // sent under another user's token.
    const Response off =
        call("PATCH", QStringLiteral("/rest/v1/memberships"), Json{{"is_active", false}}, owner.accessToken,
             {{QStringLiteral("company_id"), QStringLiteral("eq.") + company},
              {QStringLiteral("user_id"), QStringLiteral("eq.") + member.id}});
    ASSERT_LT(off.status, 300) << off.body.toStdString();
    const Response after = readCompanies(member);
    ASSERT_EQ(after.status, 200);
    // Known by its name alone now, as a company the member's access to was switched off.
    ASSERT_EQ(after.bodyJson().size(), 1u) << after.body.toStdString();
    EXPECT_TRUE(after.bodyJson()[0]["status"].is_null()) << after.body.toStdString();
}

TEST_F(SessionCacheTest, ARequestLinedUpByItsOwnerIsServedOnTheHashMadeForTheLine)
{
    const TestUser user = confirmedUser(QStringLiteral("lined@b.co"));
    // As the server lines a request up: by its owner, whose look-up keeps the bearer's hash.
    const auto linedUp = [&](QString *owner) {
        // Auth::requestOwner works out whose request this is and leaves the hash of the bearer
        // token in the request, which `handle` then receives with the hash already filled in.
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/profiles");
        request.query = {{QStringLiteral("select"), QStringLiteral("id")}};
        request.headers.insert("authorization", "Bearer " + user.accessToken.toUtf8());
        request.peerAddress = QStringLiteral("127.0.0.1");
        const QString found =
            Auth::requestOwner(request, service().store().databaseKey(), m_settings.publishableKey);
        if (owner)
            *owner = found;
        EXPECT_FALSE(request.bearerTokenHash.isEmpty());
        return request;
    };
    const Response served = service().handle(linedUp(nullptr));
    ASSERT_EQ(served.status, 200) << served.body.toStdString();
    const Json rows = served.bodyJson();
    ASSERT_EQ(rows.size(), 1u) << served.body.toStdString();
    EXPECT_EQ(rows[0]["id"], user.id.toStdString());
    QString owner;
    linedUp(&owner);
    // The line of a signed-in caller is named by "user " and the user's id.
    EXPECT_EQ(owner, QStringLiteral("user ") + user.id);

    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken).status, 204);
    // This request is lined up after the sign-out and still gets its hash, so a hash in the
    // request must not be taken as proof of a living session.
    expectError(service().handle(linedUp(nullptr)), 401, "session_expired");
}

TEST_F(SessionCacheTest, APageReachesPostgreSqlAsOneStatementAndTheAccessCheckAsOneMore)
{
    Store &store = service().store();
    mirovel::test::PostgresCluster *cluster = store.dialect().kind() == SqlDialect::Kind::Postgres
                                                  ? mirovel::test::PostgresCluster::shared()
                                                  : nullptr;
    // The count comes from the test cluster's log, so with another kind of store, or without a
    // shared cluster, the test is skipped and not passed.
    if (!cluster)
        GTEST_SKIP() << "statements are counted in PostgreSQL's log";
    const TestUser owner = confirmedUser(QStringLiteral("rounds@b.co"));
    const TestUser other = confirmedUser(QStringLiteral("other@b.co"));
    const QString company = companyOf(owner);
    const Response customer =
        call("POST", QStringLiteral("/rest/v1/customers"),
             Json{{"company_id", company.toStdString()}, {"name", "Klient"}}, owner.accessToken);
    ASSERT_EQ(customer.status, 201) << customer.body.toStdString();
    const auto readPage = [&] {
        const Response page = call("GET", QStringLiteral("/rest/v1/customers"), Json(), owner.accessToken,
                                   {{QStringLiteral("select"), QStringLiteral("*")},
                                    {QStringLiteral("company_id"), QStringLiteral("eq.") + company},
                                    {QStringLiteral("order"), QStringLiteral("created_at.desc.nullslast")},
                                    {QStringLiteral("limit"), QStringLiteral("50")}});
        EXPECT_EQ(page.status, 200) << page.body.toStdString();
        EXPECT_EQ(page.bodyJson().size(), 1u) << page.body.toStdString();
    };
    // From here on PostgreSQL logs each statement this connection sends, after its process id.
    store.exec(QStringLiteral("SET log_statement = 'all'"));
    // The SET above holds for this connection alone. Its process id tells its lines from those
    // that other connections write to the same log.
    StoreQuery backend = store.exec(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(backend.next());
    const QByteArray ownLines = "[" + backend.value(0).toByteArray() + "] LOG:  ";
    // The statements just sent ran outside any read, so this uncounted page brings back the read
    // settings and the kept session that the first case expects.
    readPage();
    const auto statementsOf = [&](const std::function<void()> &work) {
        QFile log(cluster->logFile());
        EXPECT_TRUE(log.open(QIODevice::ReadOnly));
        // Starts at the present end of the log, so that readAll returns only what was added while
        // `work` ran.
        log.seek(log.size());
        work();
        QStringList statements;
        for (const QByteArray &line : log.readAll().split('\n')) {
            const qsizetype at = line.indexOf(ownLines);
            // PostgreSQL logs "statement: " for a plain query and "execute " for a prepared one;
            // either counts as one. Other messages of the connection are passed over.
            if (at >= 0 && (line.indexOf("statement: ", at) >= 0 || line.indexOf("execute ", at) >= 0))
                statements.append(QString::fromUtf8(line.mid(at + ownLines.size(), 120)));
        }
        return statements;
    };

    struct Case
    {
        const char *name;
        std::function<void()> before; // what happens between the last read and the counted one
        int statements;               // that the read then sends
    };
    // The cases run in this order on one connection, and each starts from what the counted read of
    // the case before left behind: the read settings in place and the owner's session held.
    const std::vector<Case> cases = {
        {"a token used a moment before: the page alone", [] {}, 1},
        {"a token whose session is kept no longer: its session and memberships in one check, the page",
         [this] { advance(SessionCache::kKeepSeconds); }, 2},
        {"after a write of the caller: the page under the read settings the write left alone",
         [&] {
             EXPECT_EQ(call("PATCH", QStringLiteral("/rest/v1/customers"), Json{{"city", "Durrës"}},
                            owner.accessToken,
                            {{QStringLiteral("company_id"), QStringLiteral("eq.") + company}})
                           .status,
                       204);
         },
         1},
        {"after a sign-in on another connection, which drops what the process keeps of sessions: the "
         "check, the page",
         [&] {
             // The second service has its own connection, so the read settings on the first one
             // stay as they were. Only the session must be checked again: one check and one page
             // make 2.
             const std::unique_ptr<Service> elsewhere = openService(nullptr);
             ASSERT_EQ(callOn(*elsewhere, "POST", QStringLiteral("/auth/v1/token"),
                              Json{{"email", other.email.toStdString()}, {"password", "password-123"}}, {},
                              {{QStringLiteral("grant_type"), QStringLiteral("password")}})
                           .status,
                       200);
         },
         2},
        {"after a statement outside any read: the read settings again, the page",
         [&] { store.exec(QStringLiteral("SELECT 1")).next(); }, 2},
        {"after a sign-in on this connection, whose statements ran under the standing settings and "
         "dropped what is kept: the read settings, the check, the page",
         [&] { ASSERT_EQ(signIn(other.email, QStringLiteral("password-123")).status, 200); }, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside the counted stretch, so statements it sends itself, such as SELECT 1, are
        // not in the number.
        c.before();
        const QStringList statements = statementsOf(readPage);
        EXPECT_EQ(statements.size(), c.statements) << statements.join(QLatin1Char('\n')).toStdString();
    }
}
