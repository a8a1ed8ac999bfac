/*
 * Exercises the account endpoints under /auth/v1 through requests to the service and checks the
 * answers, the dropped mails and the stored rows against each other. The usual path is a sign-up
 * that returns a ticket, a mail that carries a code, a verify call that needs both, and then a
 * session whose access and refresh tokens are used in later calls. Time comes from the fixture's
 * clock, so limits and expiries are reached with advance() instead of waiting. A test that needs a
 * second code mail for the same address must first move that clock more than a minute. Two tests
 * also put the store into an older state and run the migrations over it.
 */
#include "backend/crypto.h"
#include "backend/rows.h"
#include "migration_steps.h"
#include "service_fixture.h"

#include <QSqlQuery>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

// Adds the requests of the code flow to the shared fixture. The helpers return the raw answer and
// assert nothing, so the same call serves for expected successes and expected refusals.
class AuthTest : public ServiceFixture
{
protected:
    // The default data carries the Albanian locale, which the mail subject and the profile row are
    // later checked against. Tests that care about the name or language pass their own data.
    Response signUp(const QString &email, const QString &password,
                    const Json &data = Json{{"full_name", "Ana Krasniqi"}, {"locale", "sq"}})
    {
        return call(
            "POST", QStringLiteral("/auth/v1/signup"),
            Json{{"email", email.toStdString()}, {"password", password.toStdString()}, {"data", data}});
    }

    // An empty ticket is left out of the body instead of being sent as an empty string. This lets
    // a test tell a missing ticket from a wrong one, and lets recovery codes, which need no
    // ticket, use the same helper.
    Response verify(const QString &type, const QString &email, const QString &code,
                    const QString &ticket = {})
    {
        Json body{
            {"type", type.toStdString()}, {"email", email.toStdString()}, {"token", code.toStdString()}};
        if (!ticket.isEmpty())
            body["ticket"] = ticket.toStdString();
        return call("POST", QStringLiteral("/auth/v1/verify"), body);
    }

    // Falls back to an empty string when the answer has no ticket. Passed on to verify(), that
    // becomes a request without a ticket, so a missing ticket shows up as a refused code and not
    // as a JSON exception here.
    static QString ticketOf(const Response &signUpAnswer)
    {
        return QString::fromStdString(signUpAnswer.bodyJson().value("signup_ticket", ""));
    }

    // Asks for a new code for a sign-up that already exists. The ticket is sent as it stands, even
    // when empty, unlike in verify().
    Response resend(const QString &email, const QString &ticket)
    {
        return call(
            "POST", QStringLiteral("/auth/v1/resend"),
            Json{{"type", "signup"}, {"email", email.toStdString()}, {"ticket", ticket.toStdString()}});
    }
};

} // namespace

TEST_F(AuthTest, SignUpCodeVerifySessionAndUser)
{
    // The address is typed with surrounding spaces and mixed case on purpose: the account must be
    // stored trimmed and in lower case, or the later lookups by the plain form would find nothing.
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
    // Must stop the test on failure, because the next line reads mails[0].
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].subject.startsWith(QLatin1String("Kodi i konfirmimit: ")));
    const QString code = takeCode(mailFolder(), QStringLiteral("ana@example.com"));
    // Also guards the checks on the stored columns below: contains() is true for an empty string,
    // so an empty code would make them fail for the wrong reason.
    ASSERT_EQ(code.size(), 6);
    const QString ticket = ticketOf(up);
    EXPECT_EQ(ticket.size(), 43);
    StoreQuery stored = service().store().exec(
        QStringLiteral("SELECT code_hash, ticket_hash, ticket_sealed FROM auth_signups"));
    ASSERT_TRUE(stored.next());
    // Looks for code and ticket anywhere inside each column, so a clear value wrapped in a longer
    // text is caught as well as an exact copy.
    for (int column = 0; column < 3; ++column) {
        EXPECT_FALSE(stored.value(column).toString().contains(code)) << column;
        EXPECT_FALSE(stored.value(column).toString().contains(ticket)) << column;
    }

    // The password of the waiting sign-up hands back its ticket, so the app can ask for the code.
    const Response waiting = signIn(QStringLiteral("ana@example.com"), QStringLiteral("pass word"));
    expectError(waiting, 400, "email_not_confirmed", "Email not confirmed");
    EXPECT_EQ(waiting.bodyJson()["details"], (Json{{"signup_ticket", ticket.toStdString()}}));
    // A wrong password must not get the ticket. If it did, anyone knowing only the address could
    // get hold of one of the two things that verify asks for.
    const Response wrong = signIn(QStringLiteral("ana@example.com"), QStringLiteral("not the password"));
    expectError(wrong, 400, "invalid_credentials");
    EXPECT_TRUE(wrong.bodyJson()["details"].is_null());

    const Response verified =
        verify(QStringLiteral("signup"), QStringLiteral("ana@example.com"), code, ticket);
    ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
    const Json session = verified.bodyJson();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    // An exact comparison works only because the service reads the same clock as the test; with
    // the system clock the second could change between the two.
    EXPECT_EQ(session["expires_at"], m_now.toSecsSinceEpoch() + 3600);
    EXPECT_EQ(session["access_token"].get<std::string>().size(), 43u);
    EXPECT_FALSE(session["user"]["email_confirmed_at"].is_null());

    // The token is tried on a real request, since its length alone does not show that the session
    // was stored and leads back to the same account.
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

    // Sign-in has to fold case just as sign-up did: the address is in upper case here but stored
    // in lower case.
    const Response signedIn = signIn(QStringLiteral("ANA@example.com"), QStringLiteral("pass word"));
    ASSERT_EQ(signedIn.status, 200);
    EXPECT_FALSE(signedIn.bodyJson()["user"]["last_sign_in_at"].is_null());
}

TEST_F(AuthTest, SignUpRefusals)
{
    // Seven characters are one too few, as the eight-character passwords below get through. This
    // address is refused twice here and then accepted further down without moving the clock, so a
    // refused sign-up must not use up the minute between mails.
    expectError(signUp(QStringLiteral("a@b.co"), QStringLiteral("1234567")), 422, "weak_password",
                "Password should");
    expectError(signUp(QStringLiteral("a@b.co"), QString(1025, QLatin1Char('x'))), 422, "weak_password",
                "Password should");
    expectError(signUp(QStringLiteral("not an address"), QStringLiteral("12345678")), 422,
                "email_address_bad", "Unable to validate email address: bad format");
    // A Cyrillic letter that looks Latin: mail headers would carry it as a question mark.
    expectError(signUp(QString::fromUtf8("\xd1\x81lient@example.test"), QStringLiteral("12345678")), 422,
                "email_address_bad", "Unable to validate email address: bad format");
    // Eight characters as typed: four two-byte letters and four spaces are enough.
    EXPECT_EQ(signUp(QStringLiteral("a@b.co"), QStringLiteral("ëëëë    ")).status, 200);

    confirmedUser(QStringLiteral("taken@b.co"));
    // Only a confirmed account blocks a new sign-up. While an address still waits for its code, it
    // can be signed up again, which the next test depends on.
    expectError(signUp(QStringLiteral("taken@b.co"), QStringLiteral("12345678")), 422, "user_already_exists",
                "User already registered");
}

// Runs the same checks for both orders of sign-up, because a rule such as "the last password wins"
// or "the first password wins" would pass one order and fail the other.
TEST_F(AuthTest, OnlyTheSignUpWhoseCodeIsVerifiedWithItsTicketSetsThePassword)
{
    // The holder of the mailbox and a stranger sign up the same address, in either order; the holder
    // gets both codes, the stranger only his own ticket.
    struct Case
    {
        const char *name;
        bool strangerFirst;
    };
    const std::vector<Case> cases{{"stranger after", false}, {"stranger before", true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one store, so each gets its own address: the one confirmed in the first
        // case would refuse the sign-ups of the second.
        const QString email = QStringLiteral("invited%1@b.co").arg(++n);
        const auto signUpAs = [&](const QString &password, const char *name) {
            // Mails to one address must be more than a minute apart, so the clock moves before
            // each sign-up; otherwise the second would be answered with the rate limit.
            advance(61);
            const Response up = signUp(email, password, Json{{"full_name", name}, {"locale", "en"}});
            // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this
            // lambda returns a pair.
            EXPECT_EQ(up.status, 200) << up.body.toStdString();
            // Nobody learns the other sign-up's name from the answer.
            EXPECT_EQ(up.bodyJson()["user_metadata"]["full_name"], name);
            // The code is taken right after its own sign-up, before the next mail arrives at the
            // same address. That is what ties each code to the right ticket in the pair.
            return std::pair{ticketOf(up), takeCode(mailFolder(), email)};
        };
        std::pair<QString, QString> holder, stranger;
        if (c.strangerFirst) {
            stranger = signUpAs(QStringLiteral("stranger-password"), "Stranger");
            holder = signUpAs(QStringLiteral("holder-password"), "Holder");
        } else {
            holder = signUpAs(QStringLiteral("holder-password"), "Holder");
            stranger = signUpAs(QStringLiteral("stranger-password"), "Stranger");
        }
        // The cross checks below mean something only if the two sign-ups have different tickets;
        // with equal ones, swapping them would change nothing.
        ASSERT_NE(holder.first, stranger.first);
        // A code works only with the ticket of the sign-up it was mailed for, and never without one.
        expectError(verify(QStringLiteral("signup"), email, stranger.second, holder.first), 403,
                    "otp_expired");
        expectError(verify(QStringLiteral("signup"), email, holder.second, stranger.first), 403,
                    "otp_expired");
        expectError(verify(QStringLiteral("signup"), email, holder.second), 403, "otp_expired");
        // Each sign-in so far only says the address waits for its code.
        expectError(signIn(email, QStringLiteral("stranger-password")), 400, "email_not_confirmed");

        const Response confirmed = verify(QStringLiteral("signup"), email, holder.second, holder.first);
        ASSERT_EQ(confirmed.status, 200) << confirmed.body.toStdString();
        EXPECT_EQ(confirmed.bodyJson()["user"]["user_metadata"]["full_name"], "Holder");
        EXPECT_EQ(signIn(email, QStringLiteral("holder-password")).status, 200);
        expectError(signIn(email, QStringLiteral("stranger-password")), 400, "invalid_credentials");
        // The stranger's sign-up ended with the confirmation: his code and ticket are of no use now.
        expectError(verify(QStringLiteral("signup"), email, stranger.second, stranger.first), 403,
                    "otp_expired");
        // The clock has not moved since the last mail, yet the answer is not a rate limit: an
        // address with a confirmed account is refused on that ground.
        expectError(signUp(email, QStringLiteral("stranger-password")), 422, "user_already_exists");
        // The name in the profile must come from the confirmed sign-up, even when the stranger's
        // was the later one.
        StoreQuery profile = service().store().exec(
            QStringLiteral(
                "SELECT p.full_name FROM profiles p JOIN auth_users u ON u.id = p.id WHERE u.email = ?"),
            {email});
        ASSERT_TRUE(profile.next());
        EXPECT_EQ(profile.value(0).toString(), QStringLiteral("Holder"));
    }
}

// Plays the takeover through with something to gain: the address has been invited as an admin, and
// the stranger signs it up after the invited person did. The admin role must end up on the account
// that opens with the invited person's password.
TEST_F(AuthTest, AStrangersSignUpCannotTakeOverAnInvitedAddress)
{
    const TestUser owner = confirmedUser(QStringLiteral("owner@b.co"));
    const QString company = companyOf(owner);
    ASSERT_EQ(rpc(QStringLiteral("invite_member"),
                  Json{{"p_company", company.toStdString()}, {"p_email", "admin@b.co"}, {"p_role", "admin"}},
                  owner)
                  .status,
              200);
    advance(61);
    const Response invited = signUp(QStringLiteral("admin@b.co"), QStringLiteral("invited-password"));
    // Taken before the second sign-up, so that this is surely the code belonging to the invited
    // person's ticket.
    const QString invitedCode = takeCode(mailFolder(), QStringLiteral("admin@b.co"));
    advance(61);
    const Response stranger = signUp(QStringLiteral("admin@b.co"), QStringLiteral("stranger-password"));
    ASSERT_EQ(stranger.status, 200);
    takeCode(mailFolder(), QStringLiteral("admin@b.co")); // lands in the invited person's mailbox

    // The older of the two codes must still work. If a later sign-up replaced an earlier one, a
    // stranger could lock the invited person out simply by signing up again.
    const Response joined =
        verify(QStringLiteral("signup"), QStringLiteral("admin@b.co"), invitedCode, ticketOf(invited));
    ASSERT_EQ(joined.status, 200) << joined.body.toStdString();
    expectError(signIn(QStringLiteral("admin@b.co"), QStringLiteral("stranger-password")), 400,
                "invalid_credentials");
    const Response member = signIn(QStringLiteral("admin@b.co"), QStringLiteral("invited-password"));
    ASSERT_EQ(member.status, 200);
    // Looks the membership up by the id of the account just signed in to, so a role given to some
    // other account with this address would not pass.
    StoreQuery role = service().store().exec(
        QStringLiteral("SELECT role FROM memberships WHERE company_id = ? AND user_id = ?"),
        {company, QString::fromStdString(member.bodyJson()["user"]["id"])});
    ASSERT_TRUE(role.next());
    EXPECT_EQ(role.value(0).toString(), QStringLiteral("admin"));
}

TEST_F(AuthTest, WrongCodesAreLimitedAndUsedCodesVoid)
{
    const Response up = signUp(QStringLiteral("c@b.co"), QStringLiteral("12345678"));
    ASSERT_EQ(up.status, 200);
    const QString ticket = ticketOf(up);
    const QString code = takeCode(mailFolder(), QStringLiteral("c@b.co"));
    // Picks a code sure to differ from the real one. A fixed 000000 would be right by chance once
    // in a while, and the test would then fail at random.
    const QString wrong =
        code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    // Four tries with a wrong code, then one below with the right code but no ticket, make the
    // five. The sixth has both right and is still refused.
    for (int i = 0; i < 4; ++i)
        expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), wrong, ticket), 403,
                    "otp_expired", "Token has expired or is invalid");
    // A try without the ticket counts too: five wrong tries void the code, the right one no longer works.
    expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), code), 403, "otp_expired");
    expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), code, ticket), 403, "otp_expired");

    // The resend keeps the ticket of the first sign-up and brings a new code with a fresh count of
    // tries, so running out of tries does not force the user to sign up again.
    advance(61);
    ASSERT_EQ(resend(QStringLiteral("c@b.co"), ticket).status, 200);
    const QString fresh = takeCode(mailFolder(), QStringLiteral("c@b.co"));
    ASSERT_EQ(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), fresh, ticket).status, 200);
    // The same code and ticket that just worked are refused the second time: a code opens one
    // session and no more.
    expectError(verify(QStringLiteral("signup"), QStringLiteral("c@b.co"), fresh, ticket), 403,
                "otp_expired");
}

TEST_F(AuthTest, ExpiredCodeAnswersOtpExpired)
{
    const Response up = signUp(QStringLiteral("late@b.co"), QStringLiteral("12345678"));
    ASSERT_EQ(up.status, 200);
    const QString code = takeCode(mailFolder(), QStringLiteral("late@b.co"));
    // One second past the hour. Code and ticket are both right and no try was wasted, so age is
    // the only reason left for the refusal.
    advance(60 * 60 + 1);
    expectError(verify(QStringLiteral("signup"), QStringLiteral("late@b.co"), code, ticketOf(up)), 403,
                "otp_expired");
}

TEST_F(AuthTest, CodeMailsAreRateLimitedPerAddress)
{
    const Response up = signUp(QStringLiteral("r@b.co"), QStringLiteral("12345678"));
    ASSERT_EQ(up.status, 200);
    // This body hides the helper of the same name inside the test, which is why the requests here
    // go through call() directly.
    const Json resend{{"type", "signup"}, {"email", "r@b.co"}, {"ticket", ticketOf(up).toStdString()}};
    // No time has passed since the sign-up mail, so this one breaks the one-minute gap. Being
    // refused, it must not count towards the hourly six, or the loop below would end one short.
    const Response soon = call("POST", QStringLiteral("/auth/v1/resend"), resend);
    expectError(soon, 429, "over_email_send_rate_limit", "Email rate limit exceeded");
    // Sign-up plus five resends a minute apart make six in the hour; the seventh waits.
    for (int i = 0; i < 5; ++i) {
        advance(61);
        EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/resend"), resend).status, 200) << i;
    }
    // The six mails went out at 0, 61, 122, 183, 244 and 305 seconds. At 366 the minute gap is
    // respected, so only the hourly limit can refuse this one.
    advance(61);
    expectError(call("POST", QStringLiteral("/auth/v1/resend"), resend), 429, "over_email_send_rate_limit");
    // Unknown addresses answer alike, so the answer does not reveal accounts.
    EXPECT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "nobody@b.co"}}).status, 200);
    // The limit must hold for an address without an account too. If the second request were
    // answered with 200, the difference would give away that nobody is registered there.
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
    // Nine more after the single failure above make ten. The failure for the unknown address
    // belongs to another address and does not add to them.
    for (int i = 0; i < 9; ++i)
        signIn(QStringLiteral("s@b.co"), QStringLiteral("wrong-password"));
    // Ten failures in 15 minutes hold the address back, even with the right password.
    const Response held = signIn(QStringLiteral("s@b.co"), QStringLiteral("password-123"));
    EXPECT_EQ(held.status, 429);
    EXPECT_NE(held.bodyJson()["code"].get<std::string>().find("rate_limit"), std::string::npos);
    // One second past the 15 minutes; the clock stood still during the failures, so all ten drop
    // out of the window together.
    advance(15 * 60 + 1);
    EXPECT_EQ(signIn(QStringLiteral("s@b.co"), QStringLiteral("password-123")).status, 200);
}

TEST_F(AuthTest, RefreshRotatesWithAGraceWindowForReuse)
{
    const TestUser user = confirmedUser(QStringLiteral("f@b.co"));
    advance(10);
    // The first use of the refresh token, 10 seconds in, starts the grace window for its reuse.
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
    // The newer refresh token was never misused, but it belongs to the same session and so ends
    // with it.
    expectError(refresh(rotated.refreshToken), 401, "session_expired");
}

TEST_F(AuthTest, AccessTokensExpireAfterAnHour)
{
    const TestUser user = confirmedUser(QStringLiteral("x@b.co"));
    // The checks come 3538 and 3540 seconds after the fixture hands over the user. Counting the 61
    // seconds allowed for the fixture's own steps, that is 3599 and 3601, one second on either
    // side of the hour.
    advance(3600 - 61 - 1);
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken).status, 200);
    advance(2);
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken), 401,
                "session_expired");
    // The refresh token has to outlive the access token, or the user would need the password again
    // every hour.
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
    // A second session of the same account. It has to survive the sign-out below, which would fail
    // if sessions were ended by account and not one by one.
    const TestUser other =
        fromSession(signIn(QStringLiteral("o@b.co"), QStringLiteral("password-123")).bodyJson());
    const Response out = call("POST", QStringLiteral("/auth/v1/logout"), Json(), user.accessToken);
    EXPECT_EQ(out.status, 204);
    expectError(call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken), 401,
                "session_expired");
    expectError(refresh(user.refreshToken), 401, "session_expired");
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), other.accessToken).status, 200);
    // No token at all gives a different code from the token of an ended session, so a client can
    // tell "never signed in" from "sign in again".
    expectError(call("POST", QStringLiteral("/auth/v1/logout"), Json()), 401, "not_authenticated");
}

TEST_F(AuthTest, PasswordChangesOnlyFromARecoverySession)
{
    const TestUser user = confirmedUser(QStringLiteral("p@b.co"));
    // A normal session, even a valid one, cannot set a password; that takes a session opened with
    // a mailed recovery code.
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

    // A refused password must not spend the recovery right, since the next request uses the same
    // session and has to succeed.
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
    // The answer is 403 and not 401: the recovery session lives on, having lost only the right to
    // set a password. A second change needs a new code.
    expectError(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "third-password"}},
                     recovery.accessToken),
                403, "reauthentication_needed");
    EXPECT_EQ(signIn(QStringLiteral("p@b.co"), QStringLiteral("new-password")).status, 200);
    expectError(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"email", "q@b.co"}}, recovery.accessToken),
                422, "email_change_unsupported");
}

TEST_F(AuthTest, RecoveryOfAnUnconfirmedAccountConfirmsIt)
{
    const Response up = signUp(QStringLiteral("u@b.co"), QStringLiteral("12345678"));
    ASSERT_EQ(up.status, 200);
    const QString signUpCode = takeCode(mailFolder(), QStringLiteral("u@b.co"));
    // Sign-up and recovery mails to one address share the minute gap, so without this step the
    // recovery request would be refused.
    advance(61);
    ASSERT_EQ(call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", "u@b.co"}}).status, 200);
    const Response recovered = verify(QStringLiteral("recovery"), QStringLiteral("u@b.co"),
                                      takeCode(mailFolder(), QStringLiteral("u@b.co")));
    ASSERT_EQ(recovered.status, 200);
    // Receiving the recovery code proves the mailbox just as a sign-up code does, so the account
    // counts as confirmed from here on.
    EXPECT_FALSE(recovered.bodyJson()["user"]["email_confirmed_at"].is_null());
    // No waiting sign-up's password was taken: the account has none until the recovery session sets it.
    expectError(signIn(QStringLiteral("u@b.co"), QStringLiteral("12345678")), 400, "invalid_credentials");
    // The sign-up code is about a minute old and was never tried, so neither age nor the count of
    // tries explains the refusal: the recovery ended the waiting sign-up.
    expectError(verify(QStringLiteral("signup"), QStringLiteral("u@b.co"), signUpCode, ticketOf(up)), 403,
                "otp_expired");
    ASSERT_EQ(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"password", "chosen-password"}},
                   fromSession(recovered.bodyJson()).accessToken)
                  .status,
              200);
    EXPECT_EQ(signIn(QStringLiteral("u@b.co"), QStringLiteral("chosen-password")).status, 200);
}

TEST_F(AuthTest, MetadataUpdateKeepsTheProfileInStep)
{
    const TestUser user = confirmedUser(QStringLiteral("m@b.co"));
    const Response updated =
        call("PUT", QStringLiteral("/auth/v1/user"),
             Json{{"data", {{"full_name", "  Mira  "}, {"locale", "xx"}}}}, user.accessToken);
    ASSERT_EQ(updated.status, 200);
    // The name is trimmed and the unknown locale xx is not stored. The answer and the profile row
    // must agree on both values, since they are kept in separate tables.
    EXPECT_EQ(updated.bodyJson()["user_metadata"], (Json{{"full_name", "Mira"}, {"locale", "sq"}}));
    StoreQuery profile = service().store().exec(
        QStringLiteral("SELECT full_name, locale FROM profiles WHERE id = ?"), {user.id});
    ASSERT_TRUE(profile.next());
    EXPECT_EQ(profile.value(0).toString(), QStringLiteral("Mira"));
    EXPECT_EQ(profile.value(1).toString(), QStringLiteral("sq"));
}

TEST_F(AuthTest, ANameUpToTheBoundOfAStoredNameIsKeptWholeByTheAccountAndItsProfileAlike)
{
    const QString beyondBasicPlane = QString::fromUtf8("\xF0\x9D\x92\x9C"); // one character, two UTF-16 units
    // 4 plus 250 characters, exactly the 254 that are kept, so the case that adds four more must
    // come back as this same text.
    const QString longName = QStringLiteral("Ana ") + QString(250, QLatin1Char('k'));
    struct Case
    {
        const char *name;
        QString sent;
        QString kept;
    };
    // Length is counted in characters, not in UTF-16 units: 254 letters beyond the basic plane are
    // 508 units and stay whole. In the last case 253 letters and two such characters make 255, so
    // one is dropped. The kept text has 255 units; a cut at 254 units would have split that pair.
    const std::vector<Case> cases{
        {"short", QStringLiteral("  Ana Krasniqi "), QStringLiteral("Ana Krasniqi")},
        {"254 characters", longName, longName},
        {"254 characters beyond the basic plane", beyondBasicPlane.repeated(254),
         beyondBasicPlane.repeated(254)},
        {"longer, cut at the bound", longName + QStringLiteral("ovci"), longName},
        {"longer, cut after a whole character", QString(253, QLatin1Char('a')) + beyondBasicPlane.repeated(2),
         QString(253, QLatin1Char('a')) + beyondBasicPlane},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Returns nothing, so a failing ASSERT inside leaves only this lambda and the test goes on
        // with the case.
        const auto expectKept = [&](const TestUser &user) {
            const Response read = call("GET", QStringLiteral("/auth/v1/user"), Json(), user.accessToken);
            EXPECT_EQ(read.bodyJson()["user_metadata"].value("full_name", ""), c.kept.toStdString());
            StoreQuery profile = service().store().exec(
                QStringLiteral("SELECT full_name FROM profiles WHERE id = ?"), {user.id});
            ASSERT_TRUE(profile.next());
            EXPECT_EQ(profile.value(0).toString().toStdString(), c.kept.toStdString());
        };
        // Signed up with it.
        const TestUser user = confirmedUser(QStringLiteral("name%1@b.co").arg(++n), c.sent);
        expectKept(user);
        // Saved again from the profile page.
        ASSERT_EQ(call("PUT", QStringLiteral("/auth/v1/user"), Json{{"data", {{"full_name", "Other"}}}},
                       user.accessToken)
                      .status,
                  200);
        const Response updated =
            call("PUT", QStringLiteral("/auth/v1/user"),
                 Json{{"data", {{"full_name", c.sent.toStdString()}}}}, user.accessToken);
        ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
        EXPECT_EQ(updated.bodyJson()["user_metadata"].value("full_name", ""), c.kept.toStdString());
        expectKept(user);
    }
}

TEST_F(AuthTest, AnAccountWhoseNameWasCutTakesItWholeFromItsProfileOnceMigrated)
{
    const QString whole = QStringLiteral("Ana ") + QString(200, QLatin1Char('k'));
    const QString beyondBasicPlane = QString::fromUtf8("\xF0\x9D\x92\x9C");
    // The special character takes UTF-16 units 120 and 121, so a cut at 120 would fall in the
    // middle of it. The name left by the earlier release therefore stops at 119.
    const QString wholeBeyond = QString(119, QLatin1Char('a')) + beyondBasicPlane + QStringLiteral("bc");
    struct Case
    {
        const char *name;
        QString account; // the account's name as an earlier release left it
        QString profile; // the profile row's
        QString healed;  // the account's once migrated
    };
    // A name is healed only if it has the length a cut leaves and the profile's name begins with
    // it. The z name fails the second condition. "Ana" begins the longer profile name but is far
    // too short to have been cut, so it must stay.
    const std::vector<Case> cases{
        {"cut at 120", whole.left(120), whole, whole},
        {"cut before a character beyond the basic plane", wholeBeyond.left(119), wholeBeyond, wholeBeyond},
        {"another name in the profile", whole.left(120), QString(200, QLatin1Char('z')), whole.left(120)},
        {"short and the same", QStringLiteral("Ana"), QStringLiteral("Ana"), QStringLiteral("Ana")},
        {"short, the profile longer", QStringLiteral("Ana"),
         QStringLiteral("Ana ") + QString(150, QLatin1Char('k')), QStringLiteral("Ana")},
    };
    std::vector<TestUser> users;
    Store &store = service().store();
    for (const Case &c : cases) {
        users.push_back(confirmedUser(QStringLiteral("cut%1@b.co").arg(users.size())));
        const QString id = users.back().id;
        // Written straight to the tables, because the update endpoint keeps account and profile in
        // step and could not produce two different names.
        updateRows(store, QStringLiteral("auth_users"),
                   Json{{"user_metadata", {{"full_name", c.account.toStdString()}, {"locale", "en"}}}},
                   QStringLiteral("id = ?"), {id});
        updateRows(store, QStringLiteral("profiles"), Json{{"full_name", c.profile.toStdString()}},
                   QStringLiteral("id = ?"), {id});
    }
    // The rows must be in place before this runs, as the step can mend only the names it finds in
    // the store.
    runStepsFrom(store, stepIndex(QLatin1String("name whole again")));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Response read = call("GET", QStringLiteral("/auth/v1/user"), Json(), users[i].accessToken);
        EXPECT_EQ(read.bodyJson()["user_metadata"].value("full_name", ""), cases[i].healed.toStdString());
        // The name and the locale sit in the same metadata value, so the repair must change one
        // without dropping the other.
        EXPECT_EQ(read.bodyJson()["user_metadata"].value("locale", ""), "en");
    }
}

TEST_F(AuthTest, OperatorsComeFromTheSettingsOnly)
{
    // Both accounts are made in the same way and share a mail domain, so neither the sign-up nor
    // the domain can be what makes one of them an operator.
    const TestUser boss = confirmedUser(QStringLiteral("other@mirovel.test"));
    const TestUser plain = confirmedUser(QStringLiteral("plain@mirovel.test"));
    EXPECT_EQ(rpc(QStringLiteral("is_platform_admin"), Json::object(), boss).bodyJson(), true);
    EXPECT_EQ(rpc(QStringLiteral("is_platform_admin"), Json::object(), plain).bodyJson(), false);
}

namespace {

// A fixture of its own, because the setting is made in the adjust() hook and would otherwise
// change every sign-up in the tests above.
class AutoconfirmTest : public ServiceFixture
{
protected:
    void adjust(Settings &settings) override { settings.autoconfirm = true; }
};

} // namespace

TEST_F(AutoconfirmTest, SignUpSignsInAtOnce)
{
    // Sends no data, so this also covers a sign-up without name or locale. The answer is a session
    // straight away, not a user with a ticket.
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
    // Builds the request by hand in order to choose the peer address, which is what this limit
    // counts by.
    Request request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/recover");
    request.peerAddress = QStringLiteral("203.0.113.7");
    // Each request names a different mail address, so the limit on mails per address cannot step
    // in before the sixtieth request.
    for (int i = 0; i < 60; ++i) {
        request.body = QByteArray::fromStdString(Json{{"email", "n" + std::to_string(i) + "@b.co"}}.dump());
        ASSERT_EQ(service().handle(request).status, 200) << i;
    }
    // Repeats the last body, whose mail address was used a moment ago. The expected code is still
    // the request limit, so that one must be decided before the mail limit.
    const Response held = service().handle(request);
    expectError(held, 429, "over_request_rate_limit", "Request rate limit reached");
    request.peerAddress = QStringLiteral("203.0.113.8");
    request.body = QByteArray::fromStdString(Json{{"email", "other@b.co"}}.dump());
    EXPECT_EQ(service().handle(request).status, 200);
    // Just over five minutes later the first peer is let in again.
    advance(301);
    request.peerAddress = QStringLiteral("203.0.113.7");
    request.body = QByteArray::fromStdString(Json{{"email", "later@b.co"}}.dump());
    EXPECT_EQ(service().handle(request).status, 200);
}

TEST_F(AuthTest, RecoveryAnswersBeforeAnyMailIsWritten)
{
    confirmedUser(QStringLiteral("known@b.co"));
    struct Case
    {
        const char *email;
        bool mailed;
    };
    const std::vector<Case> cases{{"known@b.co", true}, {"unknown@b.co", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email);
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/auth/v1/recover");
        request.body = QByteArray::fromStdString(Json{{"email", c.email}}.dump());
        // Calls the service directly to get hold of afterAnswer, the work left for after the
        // answer is sent. The test decides when it runs and can look at the mail folder before and
        // after.
        Response answer = service().handle(request);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.bodyJson(), Json::object());
        // Nothing is written while the answer waits, for an account or not, so its timing tells nothing.
        EXPECT_TRUE(droppedMails(mailFolder()).isEmpty());
        EXPECT_EQ(bool(answer.afterAnswer), c.mailed);
        if (answer.afterAnswer)
            answer.afterAnswer();
        // The known address gets its six-digit code, the unknown one an empty string. Taking the
        // code also has to empty the folder, since the next case starts by expecting no mails.
        EXPECT_EQ(takeCode(mailFolder(), QString::fromLatin1(c.email)).size(), c.mailed ? 6 : 0);
    }
}

TEST_F(AuthTest, AnAccountWaitingFromBeforeTicketsKeepsItsPasswordAndCode)
{
    // The store as the first release left it: the waiting account holds the password, the code is
    // the address's.
    Store &store = service().store();
    // Without the table and the later version rows the store counts as version 1, so migrate()
    // below runs each later step again, the one that creates this table included.
    store.exec(QStringLiteral("DROP TABLE auth_signups"));
    store.exec(QStringLiteral("DELETE FROM schema_version WHERE version > 1"));
    const QString code = QStringLiteral("123456");
    // The account has no confirmation time, which makes it a waiting one. The code already has one
    // failed try and half an hour left, both of which the migration has to respect.
    store.transaction([&] {
        insertRow(store, QStringLiteral("auth_users"),
                  Json{{"id", "00000000-0000-4000-8000-000000000001"},
                       {"email", "old@b.co"},
                       {"password_hash", crypto::hashPassword(QStringLiteral("old-password")).toStdString()},
                       {"user_metadata", {{"full_name", "Old"}, {"locale", "en"}}}});
        insertRow(store, QStringLiteral("auth_codes"),
                  Json{{"email", "old@b.co"},
                       {"purpose", "signup"},
                       {"code_hash", crypto::hashCode(code).toStdString()},
                       {"attempts", 1},
                       {"expires_at", Store::timestampText(m_now.addSecs(1800)).toStdString()}});
    });
    store.migrate(migrations());
    EXPECT_EQ(store.version(), migrations().last().version);

    // Its password now hands out a ticket, with which the code it was mailed confirms it.
    expectError(verify(QStringLiteral("signup"), QStringLiteral("old@b.co"), code), 403, "otp_expired");
    const Response waiting = signIn(QStringLiteral("old@b.co"), QStringLiteral("old-password"));
    expectError(waiting, 400, "email_not_confirmed");
    const QString ticket = QString::fromStdString(waiting.bodyJson()["details"].value("signup_ticket", ""));
    ASSERT_EQ(ticket.size(), 43);
    // The same ticket every time.
    EXPECT_EQ(signIn(QStringLiteral("old@b.co"), QStringLiteral("old-password")).bodyJson()["details"],
              waiting.bodyJson()["details"]);
    const Response confirmed = verify(QStringLiteral("signup"), QStringLiteral("old@b.co"), code, ticket);
    ASSERT_EQ(confirmed.status, 200) << confirmed.body.toStdString();
    EXPECT_EQ(confirmed.bodyJson()["user"]["user_metadata"]["full_name"], "Old");
    EXPECT_EQ(signIn(QStringLiteral("old@b.co"), QStringLiteral("old-password")).status, 200);
}
