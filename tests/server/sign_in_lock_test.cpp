// Wrong passwords over HTTP, behind a trusted proxy that names each client's address: a stranger who
// knows only an address holds back only themselves, and a mailed code lets the owner in again.

#include "../backend/mail_folder.h"
#include "server_fixture.h"

#include <QTest>

using namespace mirovel;
using namespace mirovel::test;

namespace {

const QString kOwner = QStringLiteral("owner@lock.test");
// Both places lie in ranges reserved for documentation, so they belong to no real host.
const char *const kOwnersPlace = "198.51.100.20";
const char *const kStrangersPlace = "203.0.113.66";

// Starts a server that believes the forwarded address and drops its mail into a folder, so one
// test can act from several places and read the mailed code.
class SignInLockTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Checked before the start because the mail folder's path is built from this directory.
        ASSERT_TRUE(m_dir.isValid());
        start([&](ServerSettings &settings) {
            settings.service.trustProxy = true;
            settings.service.mailDropDir = mailFolder();
        });
    }

    QString mailFolder() const { return m_dir.filePath(QStringLiteral("mail")); }

    /** The request as the proxy passes it on from a client at `source`. */
    RawResponse from(const char *source, const QByteArray &method, const QByteArray &target, const Json &body,
                     const QString &token = {})
    {
        QByteArray bytes = request(method, target, body, token);
        // The header goes right after the request line: for "POST /x HTTP/1.1" the first line
        // break is at 16, so the insertion is at 18, ahead of the other headers.
        bytes.insert(bytes.indexOf("\r\n") + 2, QByteArray("X-Forwarded-For: ") + source + "\r\n");
        RawHttpClient client(port());
        return client.exchange(bytes);
    }

    RawResponse signIn(const char *source, const QString &password)
    {
        return from(source, "POST", "/auth/v1/token?grant_type=password",
                    Json{{"email", kOwner.toStdString()}, {"password", password.toStdString()}});
    }

    // All ten must still get 400, so the hold begins only with the attempt after them. A failed
    // ASSERT here leaves this helper but not the calling test.
    void tenWrongFrom(const char *source)
    {
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(signIn(source, QStringLiteral("guess-%1").arg(i)).status, 400)
                << source << " try " << i;
    }
};

} // namespace

TEST_F(SignInLockTest, AStrangerLocksOutOnlyThemselvesAndAMailedCodeLetsTheOwnerIn)
{
    RawHttpClient client(port());
    ASSERT_FALSE(signUp(client, kOwner).isEmpty());

    tenWrongFrom(kStrangersPlace);
    // The password is right, so a 429 shows that the hold applies whatever password is sent.
    const RawResponse held = signIn(kStrangersPlace, QStringLiteral("password-123"));
    expectErrorShape(held, 429, "over_sign_in_rate_limit");
    EXPECT_NE(bodyOf(held)["message"].get<std::string>().find("set a new password with a code by e-mail"),
              std::string::npos)
        << "the refusal says the way out";
    EXPECT_EQ(signIn(kOwnersPlace, QStringLiteral("password-123")).status, 200)
        << "the owner, elsewhere, is not held back";

    // Held back at the owner's own place too, then a recovery code proves the mailbox.
    tenWrongFrom(kOwnersPlace);
    // The same sign-in succeeded from here a moment ago; ten failures at this place have changed
    // that.
    EXPECT_EQ(signIn(kOwnersPlace, QStringLiteral("password-123")).status, 429);
    ASSERT_EQ(from(kOwnersPlace, "POST", "/auth/v1/recover", Json{{"email", kOwner.toStdString()}}).status,
              200);
    QString code;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Gives an empty string until the mail is there, so it is polled; qWaitFor gives up after
        // its default five seconds.
        code = backend::test::takeCode(mailFolder(), kOwner);
        return !code.isEmpty();
    }));
    const RawResponse verified =
        from(kOwnersPlace, "POST", "/auth/v1/verify",
             Json{{"type", "recovery"}, {"email", kOwner.toStdString()}, {"token", code.toStdString()}});
    ASSERT_EQ(verified.status, 200) << verified.body.toStdString();
    // Verifying the code returns an access token, and that token, not the old password, authorises
    // the password change below.
    const QString recovery = QString::fromStdString(bodyOf(verified)["access_token"].get<std::string>());
    ASSERT_EQ(
        from(kOwnersPlace, "PUT", "/auth/v1/user", Json{{"password", "a new password"}}, recovery).status,
        200);
    EXPECT_EQ(signIn(kOwnersPlace, QStringLiteral("a new password")).status, 200)
        << "the new password lets the owner in at once";
    // A wrong password on purpose: 400 means the attempt was judged again, where a place still
    // held would get 429.
    EXPECT_EQ(signIn(kStrangersPlace, QStringLiteral("guess-again")).status, 400)
        << "the proof lifted every place's count";
}
