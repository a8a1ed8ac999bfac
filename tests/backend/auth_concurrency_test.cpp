#include "backend/crypto.h"
#include "backend/rate_limit.h"
#include "service_fixture.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

/** Auth requests arriving at once on several services (each with its own store connection) over one
 *  database, as the service threads of a server or several servers send them. */
class AuthConcurrencyTest : public ServiceFixture
{
protected:
    void adjust(Settings &settings) override { settings.db = Settings::forTests(m_dir.path()).db; }

    /** Runs `perThread` requests on each of `threads` services at once; every answer is handed to
     *  `tally` (from the threads, so it must be thread-safe). */
    void atOnce(int threads, int perThread, const std::function<Response(Service &, int)> &send,
                const std::function<void(const Response &)> &tally)
    {
        std::atomic<int> ready = 0;
        std::vector<std::unique_ptr<QThread>> running;
        for (int t = 0; t < threads; ++t) {
            // Each service is made, used and closed on its own thread, which owns its connection.
            running.emplace_back(QThread::create([&, t] {
                const std::unique_ptr<Service> own = openService(nullptr);
                ++ready;
                while (ready.load() < threads)
                    QThread::yieldCurrentThread();
                for (int i = 0; i < perThread; ++i)
                    tally(send(*own, t * perThread + i));
            }));
            running.back()->start();
        }
        for (const auto &thread : running)
            thread->wait();
    }

    /** A code waiting to be verified, with what its verification sends besides. */
    struct Issued
    {
        const char *type;
        QString email;
        QString ticket;
        QString code;
    };

    /** A sign-up code for a new address, or a recovery code for a confirmed account. */
    Issued issue(const char *type, const QString &email)
    {
        Issued issued{type, email, {}, {}};
        if (QLatin1String(type) == QLatin1String("signup")) {
            const Response up = call("POST", QStringLiteral("/auth/v1/signup"),
                                     Json{{"email", email.toStdString()}, {"password", "12345678"}});
            EXPECT_EQ(up.status, 200) << up.body.toStdString();
            issued.ticket = QString::fromStdString(up.bodyJson().value("signup_ticket", ""));
        } else {
            confirmedUser(email);
            EXPECT_EQ(
                call("POST", QStringLiteral("/auth/v1/recover"), Json{{"email", email.toStdString()}}).status,
                200);
        }
        issued.code = takeCode(mailFolder(), email);
        return issued;
    }

    static Response verifyOn(Service &service, const Issued &issued, const QString &code)
    {
        Json body{
            {"type", issued.type}, {"email", issued.email.toStdString()}, {"token", code.toStdString()}};
        if (!issued.ticket.isEmpty())
            body["ticket"] = issued.ticket.toStdString();
        return callOn(service, "POST", QStringLiteral("/auth/v1/verify"), body);
    }

    static Response signInOn(Service &service, const char *email, const char *password)
    {
        return callOn(service, "POST", QStringLiteral("/auth/v1/token"),
                      Json{{"email", email}, {"password", password}}, {},
                      {{QStringLiteral("grant_type"), QStringLiteral("password")}});
    }
};

} // namespace

TEST_F(AuthConcurrencyTest, CodeTriesAtOnceAreEachCounted)
{
    for (const char *type : {"signup", "recovery"}) {
        SCOPED_TRACE(type);
        const Issued issued = issue(type, QString::fromLatin1(type) + QStringLiteral("@b.co"));
        ASSERT_EQ(issued.code.size(), 6);
        std::atomic<int> refused = 0;
        atOnce(
            8, 1,
            [&](Service &service, int i) {
                // Eight different wrong codes.
                const QString wrong = QStringLiteral("%1").arg((issued.code.toInt() + 1 + i) % 1000000, 6, 10,
                                                               QLatin1Char('0'));
                return verifyOn(service, issued, wrong);
            },
            [&](const Response &response) {
                if (response.status == 403)
                    ++refused;
            });
        EXPECT_EQ(refused.load(), 8);
        // Five of the eight used up the code's tries: the right code no longer signs in.
        expectError(verifyOn(service(), issued, issued.code), 403, "otp_expired");
    }
}

TEST_F(AuthConcurrencyTest, TheRightCodeSentTwiceAtOnceSignsInOnce)
{
    for (const char *type : {"signup", "recovery"}) {
        SCOPED_TRACE(type);
        const Issued issued =
            issue(type, QStringLiteral("twice-") + QString::fromLatin1(type) + QStringLiteral("@b.co"));
        std::atomic<int> signedIn = 0;
        atOnce(
            4, 1, [&](Service &service, int) { return verifyOn(service, issued, issued.code); },
            [&](const Response &response) {
                if (response.status == 200)
                    ++signedIn;
            });
        EXPECT_EQ(signedIn.load(), 1);
    }
}

TEST_F(AuthConcurrencyTest, ABurstOfWrongPasswordsGetsNoMoreChecksThanTheLimit)
{
    confirmedUser(QStringLiteral("s@b.co"));
    std::atomic<int> checked = 0;
    std::atomic<int> held = 0;
    std::atomic<int> busy = 0; // no hashing slot in time on a loaded machine: not a check, not counted
    atOnce(
        6, 5, [](Service &service, int) { return signInOn(service, "s@b.co", "wrong-password"); },
        [&](const Response &response) {
            const std::string code = response.bodyJson().value("code", "");
            if (response.status == 400 && code == "invalid_credentials")
                ++checked;
            else if (response.status == 429 && code == "over_sign_in_rate_limit")
                ++held;
            else if (response.status == 503 && code == "unavailable")
                ++busy;
        });
    EXPECT_LE(checked.load(), 10);
    EXPECT_EQ(checked.load() + held.load() + busy.load(), 30);
    if (checked.load() == 10)
        expectError(signIn(QStringLiteral("s@b.co"), QStringLiteral("password-123")), 429,
                    "over_sign_in_rate_limit");
}

TEST_F(AuthConcurrencyTest, PasswordRequestsWaitForAHashingSlotABoundedTimeFromTheirArrival)
{
    confirmedUser(QStringLiteral("h@b.co"));
    // Every slot is taken, as by hashes under way; before, the requests below waited for one as long
    // as it took. Another thread gives them back at the latest after 8 s, so nothing hangs.
    std::atomic<bool> release = false;
    std::atomic<int> held = 0;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        std::vector<std::unique_ptr<crypto::PasswordHashSlot>> taken;
        for (int i = 0; i < crypto::kPasswordHashesAtOnce; ++i)
            taken.push_back(std::make_unique<crypto::PasswordHashSlot>());
        held = int(taken.size());
        for (int waited = 0; waited < 8000 && !release; waited += 10)
            QThread::msleep(10);
    }));
    holder->start();
    while (held.load() < crypto::kPasswordHashesAtOnce)
        QThread::msleep(1);

    const auto sent = [&](const char *path, const Json &body, const char *grant,
                          std::chrono::milliseconds ago) {
        Request request;
        request.method = "POST";
        request.path = QString::fromLatin1(path);
        if (grant)
            request.query = {{QStringLiteral("grant_type"), QString::fromLatin1(grant)}};
        request.body = QByteArray::fromStdString(body.dump());
        // The wait counts from the request's arrival, which a server's queue may have held back.
        const crypto::HashWaitLimit wait(std::chrono::steady_clock::now() - ago + crypto::kHashSlotWait);
        return service().handle(request);
    };
    struct Case
    {
        const char *name;
        const char *path;
        Json body;
        const char *grant;
        std::chrono::milliseconds ago; // how long the request waited before the service took it
    };
    const std::vector<Case> cases = {
        {"sign_in_that_waited_its_time_in_a_queue", "/auth/v1/token",
         Json{{"email", "h@b.co"}, {"password", "password-123"}}, "password", std::chrono::seconds(3)},
        {"sign_in_near_the_end_of_its_wait", "/auth/v1/token",
         Json{{"email", "h@b.co"}, {"password", "password-123"}}, "password",
         std::chrono::milliseconds(1900)},
        {"sign_in_of_an_unknown_address", "/auth/v1/token",
         Json{{"email", "nobody@b.co"}, {"password", "password-123"}}, "password", std::chrono::seconds(3)},
        {"sign_up", "/auth/v1/signup", Json{{"email", "new@b.co"}, {"password", "password-123"}}, nullptr,
         std::chrono::seconds(3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Response busy = sent(c.path, c.body, c.grant, c.ago);
        expectError(busy, 503, "unavailable");
        EXPECT_EQ(busy.header("retry-after"), "1");
    }
    // A refusal for want of a slot checked nothing, so it counts as no failed sign-in.
    EXPECT_EQ(RateLimit::count(service().store(), QStringLiteral("sign-in-failure:h@b.co "), 900), 0);

    release = true;
    holder->wait();
    EXPECT_EQ(signIn(QStringLiteral("h@b.co"), QStringLiteral("password-123")).status, 200);
}

TEST_F(AuthConcurrencyTest, RightPasswordsAtOnceLeaveNoFailuresBehind)
{
    confirmedUser(QStringLiteral("r@b.co"));
    std::atomic<int> signedIn = 0;
    std::atomic<int> busy = 0; // no hashing slot in time on a loaded machine
    atOnce(
        4, 3, [](Service &service, int) { return signInOn(service, "r@b.co", "password-123"); },
        [&](const Response &response) {
            if (response.status == 200)
                ++signedIn;
            else if (response.status == 503)
                ++busy;
        });
    EXPECT_EQ(signedIn.load() + busy.load(), 12);
    EXPECT_GE(signedIn.load(), 1);
    // Ten wrong ones still get their checks: the right ones gave back the places they held.
    for (int i = 0; i < 10; ++i)
        expectError(signIn(QStringLiteral("r@b.co"), QStringLiteral("wrong-password")), 400,
                    "invalid_credentials");
    expectError(signIn(QStringLiteral("r@b.co"), QStringLiteral("wrong-password")), 429,
                "over_sign_in_rate_limit");
}

TEST_F(AuthConcurrencyTest, AuthRequestsAtOnceFromOneAddressPassTheLimitExactly)
{
    std::atomic<int> served = 0;
    std::atomic<int> held = 0;
    atOnce(
        8, 15,
        [](Service &service, int) {
            Request request;
            request.method = "GET";
            request.path = QStringLiteral("/auth/v1/user");
            request.peerAddress = QStringLiteral("203.0.113.9");
            return service.handle(request);
        },
        [&](const Response &response) {
            if (response.status == 429)
                ++held;
            else if (response.status == 401)
                ++served;
        });
    EXPECT_EQ(served.load(), 60);
    EXPECT_EQ(held.load(), 60);
}
