/*
 * Checks the client's authentication, session renewal and retries against a fake transport,
 * without a network. Each test sets transport.handler to play the service, runs a call to its end
 * with test::waitFor, and then looks at the requests sent, the events announced, the session and
 * the stored value. ClientTest holds these shared parts and collects every authStateChanged signal
 * in events. A test that needs a session calls signIn() first and replaces the handler afterwards,
 * since signIn() installs its own.
 */
#include "../support/wait_for.h"
#include "client/client.h"
#include "client/errors.h"
#include "fake_transport.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;
using test::errorResponse;
using test::FakeTransport;
using test::sessionJson;

// Keeps the stored session in a public member, so a test can put a value there before
// restoreSession() or see what the client saved or cleared.
class MemoryStorage : public AuthStorage
{
public:
    std::optional<QString> value;
    std::optional<QString> load() override { return value; }
    void save(const QString &v) override { value = v; }
    void clear() override { value.reset(); }
};

// Expiry in seconds since the epoch, far enough ahead that no renewal falls due while a test runs.
qint64 inAnHour()
{
    return QDateTime::currentSecsSinceEpoch() + 3600;
}

Json bodyJson(const backend::Request &request)
{
    // The last argument turns off exceptions: a body that is not JSON, an empty one included,
    // gives a discarded value, which then fails the comparison in the test.
    return Json::parse(request.body.toStdString(), nullptr, false);
}

class ClientTest : public ::testing::Test
{
protected:
    ClientTest()
    {
        // Records the events in the order they are announced; the tests compare the whole list, so
        // a surplus event fails them as well.
        QObject::connect(&client, &Client::authStateChanged, &client,
                         [this](AuthEvent e) { events.push_back(e); });
    }

    // Signs in as u1 with tokens a1/r1.
    void signIn()
    {
        transport.handler = [](const backend::Request &) {
            return backend::Response::json(200, sessionJson("a1", "r1", inAnHour()));
        };
        test::waitFor(client.signInWithPassword("ana@example.com", "secret-pass"));
        // Forgets the sign-in itself, so that requests[0] and the first event belong to what the
        // test does next.
        transport.requests.clear();
        events.clear();
    }

    // Table requests with a1 answer 401 session_expired; renewal of r1 gives a2/r2.
    void expireFirstToken(int *renewals)
    {
        // The counter is captured as a pointer and is used whenever the handler runs, so the
        // caller's variable must outlive the calls.
        transport.handler = [renewals](const backend::Request &r) {
            if (r.path == "/auth/v1/token") {
                ++*renewals;
                // r1 is accepted, any other refresh token is refused. A second renewal with r2
                // would therefore be counted and also fail.
                if (bodyJson(r).value("refresh_token", "") == "r1")
                    return backend::Response::json(200, sessionJson("a2", "r2", inAnHour()));
                return errorResponse(401, "session_expired", "Session expired");
            }
            // Only the old token is turned away, so the row arrives once the call is repeated with
            // a2.
            if (r.header("authorization") == "Bearer a1")
                return errorResponse(401, "session_expired", "Session expired");
            return backend::Response::json(200, Json::array({Json{{"id", "n1"}}}));
        };
    }

    // The transport and the storage are declared before the client because it is built on them;
    // members are destroyed in reverse order, so both also outlive it.
    FakeTransport transport;
    MemoryStorage storage;
    Client client{transport, &storage, [] {
                      ClientOptions o;
                      o.publishableKey = QStringLiteral("pk");
                      // Two pauses mean two retries, three requests at most for one call. They
                      // last a millisecond each to keep the tests fast.
                      o.retryPauses = {1ms, 1ms};
                      return o;
                  }()};
    std::vector<AuthEvent> events;
};

TEST_F(ClientTest, SignUpWithAutoconfirmSignsInAndStoresTheSession)
{
    transport.handler = [](const backend::Request &) {
        return backend::Response::json(200, sessionJson("a1", "r1", inAnHour()));
    };
    // The redirect address must travel in the query, while the profile data goes into the body
    // under "data".
    const SignUpResult result =
        test::waitFor(client.signUp("ana@example.com", "secret-pass",
                                    Json{{"full_name", "Ana"}, {"locale", "sq"}}, "https://app.example"));
    ASSERT_TRUE(result.session.has_value());
    EXPECT_EQ(result.user.value("id", ""), "u1");
    ASSERT_EQ(transport.requests.size(), 1);
    const auto &sent = transport.requests[0];
    EXPECT_EQ(sent.path, QStringLiteral("/auth/v1/signup"));
    EXPECT_EQ(sent.queryValue("redirect_to"), QStringLiteral("https://app.example"));
    EXPECT_EQ(bodyJson(sent), (Json{{"email", "ana@example.com"},
                                    {"password", "secret-pass"},
                                    {"data", {{"full_name", "Ana"}, {"locale", "sq"}}}}));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedIn});
    ASSERT_TRUE(client.session());
    EXPECT_EQ(client.session()->userId(), QStringLiteral("u1"));
    // The session has to be in the storage as well as in memory, or a restart would lose the
    // sign-in.
    ASSERT_TRUE(storage.value);
    EXPECT_EQ(Json::parse(storage.value->toStdString()).value("refresh_token", ""), "r1");
}

TEST_F(ClientTest, SignUpNeedingConfirmationReturnsTheUserOnly)
{
    transport.handler = [](const backend::Request &) {
        // The answer is a bare user without tokens. The client must not make a session from it,
        // and must announce nothing.
        return backend::Response::json(
            200, Json{{"id", "u9"}, {"email", "b@example.com"}, {"identities", Json::array()}});
    };
    const SignUpResult result = test::waitFor(client.signUp("b@example.com", "secret-pass"));
    EXPECT_FALSE(result.session);
    EXPECT_TRUE(result.user["identities"].empty());
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(client.session());
}

TEST_F(ClientTest, AuthRequestsHaveTheirShapesAndNoStaleBearer)
{
    // Signing in first gives the client a token a1 that it could wrongly attach to the requests
    // below.
    signIn();
    transport.handler = [](const backend::Request &r) {
        if (r.path == "/auth/v1/verify")
            return backend::Response::json(200, sessionJson("a5", "r5", inAnHour()));
        return backend::Response::json(200, Json::object());
    };
    test::waitFor(client.resend("ana@example.com", "https://app.example"));
    test::waitFor(client.recover("ana@example.com"));
    test::waitFor(client.verifyOtp(OtpType::Recovery, "ana@example.com", "123456"));
    ASSERT_EQ(transport.requests.size(), 3);
    EXPECT_EQ(bodyJson(transport.requests[0]), (Json{{"type", "signup"}, {"email", "ana@example.com"}}));
    EXPECT_EQ(transport.requests[0].queryValue("redirect_to"), QStringLiteral("https://app.example"));
    EXPECT_EQ(transport.requests[1].path, QStringLiteral("/auth/v1/recover"));
    EXPECT_EQ(bodyJson(transport.requests[2]),
              (Json{{"type", "recovery"}, {"email", "ana@example.com"}, {"token", "123456"}}));
    // These calls identify the user by address or code, so none of them may carry the token of the
    // earlier session.
    for (const auto &r : transport.requests)
        EXPECT_FALSE(r.headers.contains("authorization")) << r.path.toStdString();
    // Verifying a recovery code opens a session like a sign-in but is announced as
    // PasswordRecovery.
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::PasswordRecovery});
    EXPECT_EQ(client.session()->accessToken, QStringLiteral("a5"));
}

TEST_F(ClientTest, WaitingSignUpsKeepTheirTicketForTheCodeAndTheResend)
{
    // Tickets reach the client by two ways: in the answer to a sign-up, and in the details of a
    // sign-in refused for an unconfirmed address.
    transport.handler = [](const backend::Request &r) {
        if (r.path == "/auth/v1/signup")
            return backend::Response::json(200, Json{{"id", "u9"}, {"signup_ticket", "ticket-of-signup"}});
        if (r.path == "/auth/v1/token")
            return backend::Response::json(400, Json{{"code", "email_not_confirmed"},
                                                     {"message", "Email not confirmed"},
                                                     {"details", {{"signup_ticket", "ticket-of-sign-in"}}},
                                                     {"hint", nullptr}});
        if (r.path == "/auth/v1/verify")
            return backend::Response::json(200, sessionJson("a6", "r6", inAnHour()));
        return backend::Response::json(200, Json::object());
    };
    // The leading space and the capital letters are deliberate: the ticket must be found again
    // under the plain lower-case address used in the next line.
    test::waitFor(client.signUp(" Ana@Example.com", "secret-pass"));
    test::waitFor(client.resend("ana@example.com"));
    try {
        test::waitFor(client.signInWithPassword("ben@example.com", "secret-pass"));
        // ADD_FAILURE lets the test go on, while FAIL would leave the function and skip the checks
        // below.
        ADD_FAILURE() << "a waiting sign-up signed in";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("email_not_confirmed"));
    }
    test::waitFor(client.resend("ben@example.com"));
    test::waitFor(client.resend("cleo@example.com"));
    test::waitFor(client.verifyOtp(OtpType::Signup, "ana@example.com", "123456"));
    test::waitFor(client.resend("ana@example.com"));

    // Picks the bodies sent to one path in the order they were sent, because the requests of
    // several endpoints are mixed in the transport.
    const auto sentTo = [&](const char *path) {
        std::vector<Json> bodies;
        for (const auto &r : transport.requests)
            if (r.path == QLatin1String(path))
                bodies.push_back(bodyJson(r));
        return bodies;
    };
    const std::vector<Json> resends = sentTo("/auth/v1/resend");
    ASSERT_EQ(resends.size(), 4u);
    EXPECT_EQ(resends[0],
              (Json{{"type", "signup"}, {"email", "ana@example.com"}, {"ticket", "ticket-of-signup"}}));
    EXPECT_EQ(resends[1],
              (Json{{"type", "signup"}, {"email", "ben@example.com"}, {"ticket", "ticket-of-sign-in"}}));
    // No ticket for an address that never signed up here, nor once the address is confirmed.
    EXPECT_EQ(resends[2], (Json{{"type", "signup"}, {"email", "cleo@example.com"}}));
    EXPECT_EQ(resends[3], (Json{{"type", "signup"}, {"email", "ana@example.com"}}));
    const std::vector<Json> verifies = sentTo("/auth/v1/verify");
    ASSERT_EQ(verifies.size(), 1u);
    // The ticket goes along with the code; once the code is accepted it is dropped, which is why
    // the last resend above has none.
    EXPECT_EQ(verifies[0], (Json{{"type", "signup"},
                                 {"email", "ana@example.com"},
                                 {"token", "123456"},
                                 {"ticket", "ticket-of-signup"}}));
}

TEST_F(ClientTest, UserUpdateCarriesTheBearerAndAnnouncesTheChange)
{
    signIn();
    transport.handler = [](const backend::Request &) {
        return backend::Response::json(200, Json{{"id", "u1"}, {"user_metadata", {{"full_name", "Ana B"}}}});
    };
    // Unlike sign-up or recovery, this call acts on the signed-in user and so needs the token. The
    // answer replaces the user held in the session.
    test::waitFor(client.updateUser(Json{{"data", {{"full_name", "Ana B"}}}}));
    EXPECT_EQ(transport.requests[0].method, QByteArray("PUT"));
    EXPECT_EQ(transport.requests[0].header("authorization"), QByteArray("Bearer a1"));
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::UserUpdated});
    EXPECT_EQ(client.currentUser()["user_metadata"]["full_name"], "Ana B");
}

TEST_F(ClientTest, AuthAnswersAreNeverRetried)
{
    // The same status 429 on a table or function call would be tried again, but an auth request
    // must go out only once.
    transport.handler = [](const backend::Request &) {
        return errorResponse(429, "over_request_rate_limit", "Request rate limit reached");
    };
    try {
        test::waitFor(client.signInWithPassword("ana@example.com", "x"));
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 429);
        EXPECT_EQ(error.code(), QStringLiteral("over_request_rate_limit"));
    }
    EXPECT_EQ(transport.requests.size(), 1);
}

TEST_F(ClientTest, ExpiredSessionIsRenewedAndTheCallRetried)
{
    signIn();
    int renewals = 0;
    expireFirstToken(&renewals);
    // One call by the user becomes three requests: the refused one, the renewal, and the repeat
    // with the new token.
    const Json rows = test::waitFor(client.from("notifications").get());
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::TokenRefreshed});
    EXPECT_EQ(transport.requests.back().header("authorization"), QByteArray("Bearer a2"));
    // The renewed refresh token must replace the old one in the storage too, since the service
    // takes r1 for renewal and hands out r2.
    EXPECT_EQ(Json::parse(storage.value->toStdString()).value("refresh_token", ""), "r2");
}

TEST_F(ClientTest, ConcurrentExpiredCallsShareOneRenewal)
{
    signIn();
    int renewals = 0;
    expireFirstToken(&renewals);
    Json first, second;
    // The lambda is a temporary that lives to the end of this statement, which covers the whole
    // wait, so its captures stay valid while the coroutine is suspended.
    test::waitFor([&]() -> QCoro::Task<void> {
        // QCoro tasks begin to run when they are created, so all three are under way before the
        // first co_await. An explicit refreshSession() must join the same renewal as the two
        // expired calls.
        auto a = client.rpc("mark_notifications_read");
        auto b = client.from("notifications").get();
        auto c = client.refreshSession();
        first = co_await a;
        second = co_await b;
        co_await c;
    }());
    EXPECT_EQ(renewals, 1);
    EXPECT_EQ(second.size(), 1u);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::TokenRefreshed});
}

TEST_F(ClientTest, RefusedRenewalEndsTheSession)
{
    signIn();
    transport.handler = [](const backend::Request &r) {
        if (r.path == "/auth/v1/token")
            return errorResponse(401, "session_expired", "Session expired");
        return errorResponse(401, "session_expired", "Session expired");
    };
    // The caller gets the refusal as an exception, and the session is gone from memory and storage
    // with a single SignedOut event.
    EXPECT_THROW(test::waitFor(client.from("quotes").get()), BackendError);
    EXPECT_FALSE(client.session());
    EXPECT_FALSE(storage.value);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedOut});
}

TEST_F(ClientTest, UnavailableIsRetriedAfterAPause)
{
    int calls = 0;
    transport.handler = [&calls](const backend::Request &) {
        // The first answer is a 503, the second a 429 and the third succeeds, so both kinds of
        // temporary refusal are seen to be retried within the two allowed.
        if (++calls < 3)
            return errorResponse(calls == 1 ? 503 : 429, calls == 1 ? "unavailable" : "rate_limit", "busy");
        return backend::Response::json(200, Json(true));
    };
    EXPECT_EQ(test::waitFor(client.rpc("is_platform_admin")), Json(true));
    EXPECT_EQ(calls, 3);
}

TEST_F(ClientTest, UnavailableBeyondTheRetriesIsANetworkError)
{
    transport.handler = [](const backend::Request &) {
        return errorResponse(503, "unavailable", "Service unavailable, try again");
    };
    try {
        test::waitFor(client.from("quotes").get());
        FAIL() << "expected NetworkError";
    } catch (const NetworkError &error) {
        EXPECT_STREQ(error.what(), "unavailable: Service unavailable, try again");
    }
    EXPECT_EQ(transport.requests.size(), 3); // the call and its two retries
}

TEST_F(ClientTest, IsBusyWhileACallWaitsThroughItsRetriesAndIdleOnceItEnds)
{
    // Whoever tears down the stores under the client waits for idle(): a call paused between
    // retries still has its answer to come.
    int calls = 0;
    bool idleDuringCall = true;
    transport.handler = [&](const backend::Request &) {
        idleDuringCall = idleDuringCall && client.idle();
        ++calls;
        return errorResponse(503, "unavailable", "busy");
    };
    EXPECT_TRUE(client.idle());
    // The call is already running when the task is returned, so the client is busy before anything
    // waits for it. The task is then moved into waitFor, which drives it to its end.
    auto call = client.from("quotes").get();
    EXPECT_FALSE(client.idle());
    EXPECT_THROW(test::waitFor(std::move(call)), NetworkError);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(idleDuringCall);
    EXPECT_TRUE(client.idle());
}

TEST_F(ClientTest, OtherRefusalsAreNotRetried)
{
    signIn();
    transport.handler = [](const backend::Request &) {
        // The status is 401 as for an expired session, but the code differs. The client must
        // decide by the code: no renewal, no retry, and the session stays.
        return errorResponse(401, "not_authenticated", "Not signed in");
    };
    EXPECT_THROW(test::waitFor(client.from("quotes").get()), BackendError);
    EXPECT_EQ(transport.requests.size(), 1);
    EXPECT_TRUE(client.session());
}

TEST_F(ClientTest, RestoredSessionIsAnnouncedAndRenewedWhenDue)
{
    // The stored token ran out ten seconds ago, so a renewal is due at once.
    storage.value =
        QString::fromStdString(sessionJson("old", "r-old", QDateTime::currentSecsSinceEpoch() - 10).dump());
    transport.handler = [](const backend::Request &r) {
        EXPECT_EQ(r.path, QStringLiteral("/auth/v1/token"));
        return backend::Response::json(200, sessionJson("new", "r-new", inAnHour()));
    };
    client.restoreSession();
    ASSERT_TRUE(client.session());
    // The old session is announced immediately, before any renewal, so a program can start without
    // waiting for the service.
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
    // The renewal runs in the event loop after restoreSession() has returned, hence the wait for
    // the second event, up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 5000));
    EXPECT_EQ(events.back(), AuthEvent::TokenRefreshed);
    EXPECT_EQ(client.session()->accessToken, QStringLiteral("new"));
}

TEST_F(ClientTest, UnreadableStoredSessionIsDropped)
{
    // Text that cannot be parsed must not stop the start. It is removed from the storage, and
    // InitialSession is announced all the same, with no session behind it.
    storage.value = QStringLiteral("{broken");
    client.restoreSession();
    EXPECT_FALSE(client.session());
    EXPECT_FALSE(storage.value);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::InitialSession});
}

TEST_F(ClientTest, SignOutEndsTheLocalSessionEvenWhenTheServiceIsUnreachable)
{
    signIn();
    // The return type is written out because the lambda only throws; a deduced one would be void
    // and would not fit the handler.
    transport.handler = [](const backend::Request &r) -> backend::Response {
        EXPECT_EQ(r.header("authorization"), QByteArray("Bearer a1"));
        throw NetworkError(QStringLiteral("Connection refused"));
    };
    // The connection failure must not reach the caller. The request is still sent with the token,
    // but its outcome does not decide whether the local session ends.
    test::waitFor(client.signOut());
    EXPECT_EQ(transport.requests[0].path, QStringLiteral("/auth/v1/logout"));
    EXPECT_FALSE(client.session());
    EXPECT_FALSE(storage.value);
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedOut});
}

} // namespace
} // namespace mirovel::client
