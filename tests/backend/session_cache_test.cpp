#include "backend/auth.h"
#include "service_fixture.h"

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
                    {{QStringLiteral("select"), QStringLiteral("id")}});
    }
};

} // namespace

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
             const Response first = refresh(user.refreshToken);
             ASSERT_EQ(first.status, 200) << first.body.toStdString();
             const QString stale = user.refreshToken;
             user = fromSession(first.bodyJson());
             ASSERT_EQ(readProfiles(user).status, 200);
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
    const TestUser other =
        fromSession(signIn(QStringLiteral("two@b.co"), QStringLiteral("password-123")).bodyJson());
    ASSERT_EQ(readProfiles(user).status, 200);
    ASSERT_EQ(readProfiles(other).status, 200);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken).status, 204);
    expectError(readProfiles(user), 401, "session_expired");
    EXPECT_EQ(readProfiles(other).status, 200);
}

TEST_F(SessionCacheTest, AJustUsedTokenStillExpiresOnTime)
{
    const TestUser user = confirmedUser(QStringLiteral("late@b.co"));
    // confirmedUser moved the clock 61 s past the token's issue.
    advance(3600 - 61 - 5);
    ASSERT_EQ(readProfiles(user).status, 200);
    advance(5);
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
    const Response before = readCompanies(member);
    ASSERT_EQ(before.status, 200);
    ASSERT_EQ(before.bodyJson().size(), 1u) << before.body.toStdString();

    const Response off =
        call("PATCH", QStringLiteral("/rest/v1/memberships"), Json{{"is_active", false}}, owner.accessToken,
             {{QStringLiteral("company_id"), QStringLiteral("eq.") + company},
              {QStringLiteral("user_id"), QStringLiteral("eq.") + member.id}});
    ASSERT_LT(off.status, 300) << off.body.toStdString();
    const Response after = readCompanies(member);
    ASSERT_EQ(after.status, 200);
    EXPECT_TRUE(after.bodyJson().empty()) << after.body.toStdString();
}

TEST_F(SessionCacheTest, ARequestLinedUpByItsOwnerIsServedOnTheHashMadeForTheLine)
{
    const TestUser user = confirmedUser(QStringLiteral("lined@b.co"));
    // As the server lines a request up: by its owner, whose look-up keeps the bearer's hash.
    const auto linedUp = [&](QString *owner) {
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
    EXPECT_EQ(owner, QStringLiteral("user ") + user.id);

    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken).status, 204);
    expectError(service().handle(linedUp(nullptr)), 401, "session_expired");
}
