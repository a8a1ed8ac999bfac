#include "service_fixture.h"

#include <QSqlQuery>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

class AuthTest : public ServiceFixture
{
protected:
    Response signUp(const QString &email, const QString &password,
                    const Json &data = Json{{"full_name", "Ana Krasniqi"}, {"locale", "sq"}})
    {
        return call(
            "POST", QStringLiteral("/auth/v1/signup"),
            Json{{"email", email.toStdString()}, {"password", password.toStdString()}, {"data", data}});
    }

    Response verify(const QString &type, const QString &email, const QString &code)
    {
        return call("POST", QStringLiteral("/auth/v1/verify"),
                    Json{{"type", type.toStdString()},
                         {"email", email.toStdString()},
                         {"token", code.toStdString()}});
    }
};

} // namespace

TEST_F(AuthTest, SignUpCodeVerifySessionAndUser)
{
    const Response up = signUp(QStringLiteral("  Ana@Example.COM "), QStringLiteral("pass word"));
    ASSERT_EQ(up.status, 200) << up.body.toStdString();
    const Json user = up.bodyJson();
    EXPECT_EQ(user["email"], "ana@example.com");
    EXPECT_TRUE(user["email_confirmed_at"].is_null());
    EXPECT_EQ(user["user_metadata"], (Json{{"full_name", "Ana Krasniqi"}, {"locale", "sq"}}));
    ASSERT_EQ(user["identities"].size(), 1u);
    EXPECT_EQ(user["identities"][0]["provider"], "email");

    // The code mail is in the account's language; the code itself is never stored in clear.
    const auto mails = droppedMails(mailFolder());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].subject.startsWith(QLatin1String("Kodi i konfirmimit: ")));
    const QString code = takeCode(mailFolder(), QStringLiteral("ana@example.com"));
    ASSERT_EQ(code.size(), 6);
    StoreQuery stored = service().store().exec(QStringLiteral("SELECT code_hash FROM auth_codes"));
    ASSERT_TRUE(stored.next());
    EXPECT_FALSE(stored.value(0).toString().contains(code));

    expectError(signIn(QStringLiteral("ana@example.com"), QStringLiteral("pass word")), 400,
                "email_not_confirmed", "Email not confirmed");

    const Response verified = verify(QStringLiteral("signup"), QStringLiteral("ana@example.com"), code);
    ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
    const Json session = verified.bodyJson();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    EXPECT_EQ(session["expires_at"], m_now.toSecsSinceEpoch() + 3600);
    EXPECT_EQ(session["access_token"].get<std::string>().size(), 43u);
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());

    const Response me =
        call("GET", QStringLiteral("/auth/v1/user"), Json(), QString::fromStdString(session["access_token"]));
    ASSERT_EQ(me.status, 200);
    EXPECT_EQ(me.bodyJson()["id"], session["user"]["id"]);

    // The profile row follows the account.
    StoreQuery profile =
        service().store().exec(QStringLiteral("SELECT email, full_name, locale FROM profiles WHERE id = ?"),
                               {QString::fromStdString(session["user"]["id"])});
    ASSERT_TRUE(profile.next());
    EXPECT_EQ(profile.value(0).toString(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(profile.value(1).toString(), QStringLiteral("Ana Krasniqi"));
    EXPECT_EQ(profile.value(2).toString(), QStringLiteral("sq"));

    const Response signedIn = signIn(QStringLiteral("ANA@example.com"), QStringLiteral("pass word"));
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_FALSE(signedIn.bodyJson()["user"]["last_sign_in_at"].is_null());
}

TEST_F(AuthTest, SignUpRefusals)
{
    expectError(signUp(QStringLiteral("a@b.co"), QStringLiteral("1234567")), 422, "weak_password",
                "Password should");
    expectError(signUp(QStringLiteral("a@b.co"), QString(1025, QLatin1Char('x'))), 422, "weak_password",
                "Password should");
    expectError(signUp(QStringLiteral("not an address"), QStringLiteral("12345678")), 422,
                "email_address_bad", "Unable to validate email address: bad format");
    // Eight characters as typed: four two-byte letters and four spaces are enough.
    EXPECT_EQ(signUp(QStringLiteral("a@b.co"), QStringLiteral("ëëëë    ")).status, 200);

    confirmedUser(QStringLiteral("taken@b.co"));
    expectError(signUp(QStringLiteral("taken@b.co"), QStringLiteral("12345678")), 422, "user_already_exists",
                "User already registered");
}

TEST_F(AuthTest, SigningUpAgainBeforeConfirmingReplacesPasswordAndCode)
{
    ASSERT_EQ(signUp(QStringLiteral("re@b.co"), QStringLiteral("first-password")).status, 200);
    const QString firstCode = takeCode(mailFolder(), QStringLiteral("re@b.co"));
    advance(61);
    ASSERT_EQ(signUp(QStringLiteral("re@b.co"), QStringLiteral("second-password"),
                     Json{{"full_name", "Re"}, {"locale", "en"}})
                  .status,
              200);
    const QString secondCode = takeCode(mailFolder(), QStringLiteral("re@b.co"));
    if (firstCode != secondCode)
        expectError(verify(QStringLiteral("signup"), QStringLiteral("re@b.co"), firstCode), 403,
                    "otp_expired");
    ASSERT_EQ(verify(QStringLiteral("signup"), QStringLiteral("re@b.co"), secondCode).status, 200);
    expectError(signIn(QStringLiteral("re@b.co"), QStringLiteral("first-password")), 400,
                "invalid_credentials", "Invalid login credentials");
    EXPECT_EQ(signIn(QStringLiteral("re@b.co"), QStringLiteral("second-password")).status, 200);
}

TEST_F(AuthTest, WrongCodesAreLimitedAndUsedCodesVoid)
{
    ASSERT_EQ(signUp(QStringLiteral("c@b.co"), QStringLiteral("12345678")).status, 200);
    const QString code = takeCode(mailFolder(), QStringLiteral("c@b.co"));
    const QString wrong =
        code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    for (int i = 0; i < 5; ++i)
        expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), wrong), 403, "otp_expired",
                    "Token has expired or is invalid");
    // Five wrong tries void the code: the right one no longer works.
    expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), code), 403, "otp_expired");

    advance(61);
    ASSERT_EQ(
        call("POST", QStringLiteral("/auth/v1/resend"), Json{{"type", "signup"}, {"email", "c@b.co"}}).status,
        200);
    const QString fresh = takeCode(mailFolder(), QStringLiteral("c@b.co"));
    ASSERT_EQ(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), fresh).status, 200);
    expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), fresh), 403, "otp_expired");
}

TEST_F(AuthTest, ExpiredCodeAnswersOtpExpired)
{
    ASSERT_EQ(signUp(QStringLiteral("late@b.co"), QStringLiteral("12345678")).status, 200);
    const QString code = takeCode(mailFolder(), QStringLiteral("late@b.co"));
    advance(60 * 60 + 1);
    expectError(verify(QStringLiteral("signup"), QStringLiteral("late@b.co"), code), 403, "otp_expired");
}

TEST_F(AuthTest, CodeMailsAreRateLimitedPerAddress)
{
    ASSERT_EQ(signUp(QStringLiteral("r@b.co"), QStringLiteral("12345678")).status, 200);
    const Json resend{{"type", "signup"}, {"email", "r@b.co"}};
    const Response soon = call("POST", QStringLiteral("/auth/v1/resend"), resend);
    expectError(soon, 429, "over_email_send_rate_limit", "Email rate limit exceeded");
    // Sign-up plus five resends a minute apart make six in the hour; the seventh waits.
    for (int i = 0; i < 5; ++i) {
        advance(61);
        EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/resend"), resend).status, 200) << i;
    }
    advance(61);
    expectError(call("POST", QStringLiteral("/auth/v1/resend"), resend), 429, "over_email_send_rate_limit");
    // Unknown addresses answer alike, so the answer does not reveal accounts.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "nobody@b.co"}}).status, 200);
    expectError(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "nobody@b.co"}}), 429,
                "over_email_send_rate_limit");
    EXPECT_TRUE(takeCode(mailFolder(), QStringLiteral("nobody@b.co")).isEmpty());
}

TEST_F(AuthTest, PasswordSignInFailures)
{
    confirmedUser(QStringLiteral("s@b.co"));
    expectError(signIn(QStringLiteral("s@b.co"), QStringLiteral("wrong-password")), 400,
                "invalid_credentials", "Invalid login credentials");
    expectError(signIn(QStringLiteral("unknown@b.co"), QStringLiteral("password-123")), 400,
                "invalid_credentials");
    for (int i = 0; i < 9; ++i)
        signIn(QStringLiteral("s@b.co"), QStringLiteral("wrong-password"));
    // Ten failures in 15 minutes hold the address back, even with the right password.
    const Response held = signIn(QStringLiteral("s@b.co"), QStringLiteral("password-123"));
    EXPECT_EQ(held.status, 429);
    EXPECT_NE(held.bodyJson()["code"].get<std::string>().find("rate_limit"), std::string::npos);
    advance(15 * 60 + 1);
    EXPECT_EQ(signIn(QStringLiteral("s@b.co"), QStringLiteral("password-123")).status, 200);
}

TEST_F(AuthTest, RefreshRotatesWithAGraceWindowForReuse)
{
    const TestUser user = confirmedUser(QStringLiteral("f@b.co"));
    advance(10);
    const Response first = refresh(user.refreshToken);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    const TestUser rotated = fromSession(first.bodyJson());
    EXPECT_NE(rotated.refreshToken, user.refreshToken);
    EXPECT_NE(rotated.accessToken, user.accessToken);

    // A retry inside the window gets the very same pair.
    advance(29);
    const Response retry = refresh(user.refreshToken);
    ASSERT_EQ(retry.status, 200) << retry.body.toStdString();
    EXPECT_EQ(fromSession(retry.bodyJson()).refreshToken, rotated.refreshToken);
    EXPECT_EQ(fromSession(retry.bodyJson()).accessToken, rotated.accessToken);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), rotated.accessToken).status, 200);

    // Later, the old token is taken as stolen: the whole session ends.
    advance(2);
    expectError(refresh(user.refreshToken), 401, "session_expired", "Session expired");
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), rotated.accessToken), 401,
                "session_expired");
    expectError(refresh(rotated.refreshToken), 401, "session_expired");
}

TEST_F(AuthTest, AccessTokensExpireAfterAnHour)
{
    const TestUser user = confirmedUser(QStringLiteral("x@b.co"));
    advance(3600 - 61 - 1);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken).status, 200);
    advance(2);
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken), 401,
                "session_expired");
    const Response renewed = refresh(user.refreshToken);
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(
        call("GET", QStringLiteral("/auth/v1/user"), Json(), fromSession(renewed.bodyJson()).accessToken)
            .status,
        200);
}

TEST_F(AuthTest, SignOutRevokesOnlyThatSession)
{
    const TestUser user = confirmedUser(QStringLiteral("o@b.co"));
    const TestUser other =
        fromSession(signIn(QStringLiteral("o@b.co"), QStringLiteral("password-123")).bodyJson());
    const Response out = call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken);
    EXPECT_EQ(out.status, 204);
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken), 401,
                "session_expired");
    expectError(refresh(user.refreshToken), 401, "session_expired");
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), other.accessToken).status, 200);
    expectError(call("POST", QStringLiteral("/auth/v1/logout"), Json()), 401, "not_authenticated");
}

TEST_F(AuthTest, PasswordChangesOnlyFromARecoverySession)
{
    const TestUser user = confirmedUser(QStringLiteral("p@b.co"));
    expectError(
        call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "new-password"}}, user.accessToken),
        403, "reauthentication_needed", "Set the password from a recovery code");

    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "p@b.co"}}).status, 200);
    const auto mails = droppedMails(mailFolder());
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].subject.startsWith(QLatin1String("Your password reset code: ")));
    const QString code = takeCode(mailFolder(), QStringLiteral("p@b.co"));
    const Response recovered = verify(QStringLiteral("recovery"), QStringLiteral("p@b.co"), code);
    ASSERT_EQ(recovered.status, 200);
    const TestUser recovery = fromSession(recovered.bodyJson());

    expectError(
        call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "short"}}, recovery.accessToken), 422,
        "weak_password");
    ASSERT_EQ(
        call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "new-password"}}, recovery.accessToken)
            .status,
        200);
    // Every other session ends; the recovery right is spent.
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken), 401,
                "session_expired");
    expectError(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "third-password"}},
                     recovery.accessToken),
                403, "reauthentication_needed");
    EXPECT_EQ(signIn(QStringLiteral("p@b.co"), QStringLiteral("new-password")).status, 200);
    expectError(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"email", "q@b.co"}}, recovery.accessToken),
                422, "email_change_unsupported");
}

TEST_F(AuthTest, RecoveryOfAnUnconfirmedAccountConfirmsIt)
{
    ASSERT_EQ(signUp(QStringLiteral("u@b.co"), QStringLiteral("12345678")).status, 200);
    takeCode(mailFolder(), QStringLiteral("u@b.co"));
    advance(61);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "u@b.co"}}).status, 200);
    const Response recovered = verify(QStringLiteral("recovery"), QStringLiteral("u@b.co"),
                                      takeCode(mailFolder(), QStringLiteral("u@b.co")));
    ASSERT_EQ(recovered.status, 200);
    EXPECT_FALSE(recovered.bodyJson()["user"]["email_confirmed_at"].is_null());
}

TEST_F(AuthTest, MetadataUpdateKeepsTheProfileInStep)
{
    const TestUser user = confirmedUser(QStringLiteral("m@b.co"));
    const Response updated =
        call("PUT", QStringLiteral("/auth/v1/user"),
             Json{{"data", {{"full_name", "  Mira  "}, {"locale", "xx"}}}}, user.accessToken);
    ASSERT_EQ(updated.status, 200);
    EXPECT_EQ(updated.bodyJson()["user_metadata"], (Json{{"full_name", "Mira"}, {"locale", "sq"}}));
    StoreQuery profile = service().store().exec(
        QStringLiteral("SELECT full_name, locale FROM profiles WHERE id = ?"), {user.id});
    ASSERT_TRUE(profile.next());
    EXPECT_EQ(profile.value(0).toString(), QStringLiteral("Mira"));
    EXPECT_EQ(profile.value(1).toString(), QStringLiteral("sq"));
}

TEST_F(AuthTest, OperatorsComeFromTheSettingsOnly)
{
    const TestUser boss = confirmedUser(QStringLiteral("other@mirovel.test"));
    const TestUser plain = confirmedUser(QStringLiteral("plain@mirovel.test"));
    EXPECT_EQ(rpc(QStringLiteral("is_platform_admin"), Json::object(), boss).bodyJson(), true);
    EXPECT_EQ(rpc(QStringLiteral("is_platform_admin"), Json::object(), plain).bodyJson(), false);
}

namespace {

class AutoconfirmTest : public ServiceFixture
{
protected:
    void adjust(Settings &settings) override { settings.autoconfirm = true; }
};

} // namespace

TEST_F(AutoconfirmTest, SignUpSignsInAtOnce)
{
    const Response up = call("POST", QStringLiteral("/auth/v1/signup"),
                             Json{{"email", "auto@b.co"}, {"password", "12345678"}});
    ASSERT_EQ(up.status, 200);
    const Json session = up.bodyJson();
    EXPECT_TRUE(session.contains("access_token"));
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());
    EXPECT_TRUE(droppedMails(mailFolder()).isEmpty());
}

TEST_F(AuthTest, AuthEndpointsLimitRequestsPerAddress)
{
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/recover");
    request.peerAddress = QStringLiteral("203.0.113.7");
    for (int i = 0; i < 60; ++i) {
        request.body = QByteArray::fromStdString(Json{{"email", "n" + std::to_string(i) + "@b.co"}}.dump());
        ASSERT_EQ(service().handle(request).status, 200) << i;
    }
    const Response held = service().handle(request);
    expectError(held, 429, "over_request_rate_limit", "Request rate limit reached");
    request.peerAddress = QStringLiteral("203.0.113.8");
    request.body = QByteArray::fromStdString(Json{{"email", "other@b.co"}}.dump());
    EXPECT_EQ(service().handle(request).status, 200);
    advance(301);
    request.peerAddress = QStringLiteral("203.0.113.7");
    request.body = QByteArray::fromStdString(Json{{"email", "later@b.co"}}.dump());
    EXPECT_EQ(service().handle(request).status, 200);
}
