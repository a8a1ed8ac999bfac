// The client against the real service on an in-memory store, through the in-process transport.

#include "../support/wait_for.h"
#include "backend/notifier.h"
#include "backend/realtime.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/in_process_transport.h"
#include "client/realtime_channel.h"
#include "client/test_transport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so every test starts with an empty service of its
// own and can sign up the same address again.
class EndToEndTest : public ::testing::Test
{
protected:
    EndToEndTest()
    {
        // The client is the context object, so the connection ends with it. The lambda stores
        // events in the order they arrive, which lets tests check both the whole sequence and the
        // last one.
        QObject::connect(&client, &Client::authStateChanged, &client,
                         [this](AuthEvent e) { events.push_back(e); });
    }

    // Signs up (confirmed at once by the test settings) and creates a company; returns its id.
    QString signUpWithCompany()
    {
        const SignUpResult result = test::waitFor(client.signUp(
            QStringLiteral("ana@example.com"), QStringLiteral("secret-pass"),
            Json{{"full_name", "Ana Hoxha"}, {"locale", "en"}}, QStringLiteral("https://app.example")));
        // EXPECT is used rather than ASSERT because the fatal macros return void and cannot be
        // used in a function that returns a QString.
        EXPECT_TRUE(result.session.has_value());
        const Json company = test::waitFor(
            client.rpc(QStringLiteral("create_company"),
                       Json{{"p_name", "Dritare Sh.p.k."}, {"p_city", "Tirana"}, {"p_phone", ""}}));
        EXPECT_TRUE(company.is_string()) << company.dump();
        // get<std::string>() throws on any other JSON type, so a refused or odd answer gives an
        // empty id here and the test goes on with the failure already recorded.
        return company.is_string() ? QString::fromStdString(company.get<std::string>()) : QString();
    }

    // Counts from the requests that the wrapper recorded. Path and grant type must both match,
    // because the path alone does not tell a renewal from another kind of token request. Each
    // match is a bool that adds 0 or 1.
    int renewals() const
    {
        int n = 0;
        for (const auto &r : faulty.requests())
            n += r.path == QLatin1String("/auth/v1/token") &&
                 r.queryValue("grant_type") == QStringLiteral("refresh_token");
        return n;
    }

    // The order of these members matters: the wrapper needs the transport and the client needs the
    // wrapper, and they are destroyed in reverse. Faults set on the wrapper reach the client's
    // calls, while a test can still use the inner transport directly to get round them.
    InProcessTransport transport{backend::Settings::forTests()};
    TestTransport faulty{transport};
    Client client{faulty, nullptr};
    std::vector<AuthEvent> events;
};

TEST_F(EndToEndTest, SignUpWithAutoconfirmSignsIn)
{
    signUpWithCompany();
    // Fatal, because the next line dereferences the optional session.
    ASSERT_TRUE(client.session());
    EXPECT_EQ(client.session()->email(), QStringLiteral("ana@example.com"));
    // Comparing the whole vector also fails on an extra event, such as a second SignedIn or one
    // raised while the company was created.
    EXPECT_EQ(events, std::vector<AuthEvent>{AuthEvent::SignedIn});
    const Json user = test::waitFor(client.fetchUser());
    EXPECT_EQ(user["user_metadata"]["full_name"], "Ana Hoxha");
}

TEST_F(EndToEndTest, TableRoundTrip)
{
    const QString companyId = signUpWithCompany();
    // The name holds a comma, quotes, brackets and a non-ASCII letter, so it tests escaping on the
    // way in as well as in the filter below. With object() the answer is the row itself, not an
    // array, which is why its id can be read directly.
    const Json inserted = test::waitFor(client.from(QStringLiteral("customers"))
                                            .object()
                                            .insert(Json{{"company_id", companyId.toStdString()},
                                                         {"name", "Besa, \"B\" (Durrës)"},
                                                         {"phone", "+355 69 000"}}));
    ASSERT_TRUE(inserted.is_object()) << inserted.dump();
    const Json id = inserted["id"];

    // The pattern *"b" (durr* has to match the stored "B" (Durrës), so case must be ignored and
    // the quotes and bracket must survive as plain text. The phone pattern matches nothing, so the
    // row can only come through the name half of the or.
    const Json found = test::waitFor(client.from(QStringLiteral("customers"))
                                         .select(QStringLiteral("id, name"))
                                         .eq(QStringLiteral("company_id"), companyId.toStdString())
                                         .orIlike({{QStringLiteral("name"), QStringLiteral("*\"b\" (durr*")},
                                                   {QStringLiteral("phone"), QStringLiteral("*nothing*")}})
                                         .order(QStringLiteral("name"))
                                         .limit(500)
                                         .timeLimit(12s)
                                         .get());
    ASSERT_EQ(found.size(), 1u) << found.dump();
    // The whole object is compared, so a column that was not selected, such as phone, would make
    // this fail.
    EXPECT_EQ(found[0], (Json{{"id", id}, {"name", "Besa, \"B\" (Durrës)"}}));

    test::waitFor(client.from(QStringLiteral("customers"))
                      .eq(QStringLiteral("id"), id)
                      .minimal()
                      .update(Json{{"phone", "1"}}));
    // The id "none" matches no row, so a list of two values still yields the one row that single()
    // needs.
    const Json one = test::waitFor(client.from(QStringLiteral("customers"))
                                       .in(QStringLiteral("id"), Json::array({id, "none"}))
                                       .single());
    EXPECT_EQ(one["phone"], "1");
    EXPECT_EQ(test::waitFor(client.from(QStringLiteral("customers")).select(QStringLiteral("id")).count()),
              1);

    test::waitFor(client.from(QStringLiteral("customers")).eq(QStringLiteral("id"), id).minimal().remove());
    EXPECT_EQ(test::waitFor(client.from(QStringLiteral("customers")).select(QStringLiteral("id")).count()),
              0);
}

TEST_F(EndToEndTest, RemoteProcedureAnswersItsValue)
{
    signUpWithCompany();
    // A scalar result arrives as bare JSON false, not wrapped in an object or array.
    EXPECT_EQ(test::waitFor(client.rpc(QStringLiteral("is_platform_admin"))), Json(false));
}

TEST_F(EndToEndTest, RefusedCallCarriesTheServicesCodeAndMessage)
{
    const QString companyId = signUpWithCompany();
    try {
        test::waitFor(
            client.from(QStringLiteral("customers"))
                .insert(Json{{"company_id", companyId.toStdString()}, {"name", "X"}, {"colour", "red"}}));
        // FAIL() returns from the test instead of throwing, so the catch below never sees it. It
        // is reached only if the call succeeds.
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 400);
        EXPECT_EQ(error.code(), QStringLiteral("42703"));
        // what() joins the code and the message with a colon and a space. The same form is checked
        // for the sign-in refusal below.
        EXPECT_STREQ(error.what(), "42703: column \"colour\" of table \"customers\" does not exist");
    }
    try {
        test::waitFor(
            client.signInWithPassword(QStringLiteral("ana@example.com"), QStringLiteral("wrong-pass")));
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_STREQ(error.what(), "invalid_credentials: Invalid login credentials");
    }
}

TEST_F(EndToEndTest, TimeLimitIsReal)
{
    signUpWithCompany();
    // Set after the sign-up, because the stall applies to the next request and the sign-up's own
    // requests would otherwise use it up.
    faulty.stallNext();
    try {
        test::waitFor(client.rpc(QStringLiteral("is_platform_admin"), Json::object(), 40ms));
        FAIL() << "expected NetworkError";
    } catch (const NetworkError &error) {
        EXPECT_STREQ(error.what(), "Request timed out after 40 ms");
    }
}

TEST_F(EndToEndTest, ConcurrentExpiredCallsRenewOnce)
{
    const QString companyId = signUpWithCompany();
    const QString before = client.session()->accessToken;
    // Two refusals cover the first attempt of both calls below. The renewal goes to
    // /auth/v1/token, which the path does not match, so it gets through, and the repeated calls
    // find no refusals left.
    faulty.refuse(401, QStringLiteral("session_expired"), 2, QStringLiteral("/rest/v1/"),
                  QStringLiteral("Session expired"));
    Json admin, rows;
    // The coroutine uses its captures through the closure, which is a temporary. It lives until
    // the end of this full expression, and waitFor does not return before the task is done, so the
    // references stay valid.
    test::waitFor([&]() -> QCoro::Task<void> {
        auto a = client.rpc(QStringLiteral("is_platform_admin"));
        // QCoro tasks start when they are called, so both requests are under way before the first
        // co_await. Awaiting each call as it is made would run them one after the other and test
        // nothing about sharing a renewal.
        auto b = client.from(QStringLiteral("companies")).select(QStringLiteral("id")).get();
        admin = co_await a;
        rows = co_await b;
    }());
    EXPECT_EQ(renewals(), 1);
    EXPECT_EQ(admin, Json(false));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], companyId.toStdString());
    EXPECT_NE(client.session()->accessToken, before);
    EXPECT_EQ(events.back(), AuthEvent::TokenRefreshed);
    // The old token is gone on the service too: the renewal really rotated the session.
    EXPECT_EQ(test::waitFor(client.rpc(QStringLiteral("is_platform_admin"))), Json(false));
    // Still one: the renewed token was accepted at once, without a further renewal.
    EXPECT_EQ(renewals(), 1);
}

TEST_F(EndToEndTest, SignOutEndsTheSessionOnTheService)
{
    signUpWithCompany();
    // Copied before signing out, since the client has no session to read it from afterwards.
    const QString token = client.session()->accessToken;
    test::waitFor(client.signOut());
    EXPECT_FALSE(client.session());
    // Built by hand and sent through the inner transport, because the signed-out client would no
    // longer send this token. The 401 therefore shows that the service itself has ended the
    // session, not just that the client forgot it.
    backend::Request request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/is_platform_admin");
    request.headers.insert("authorization", "Bearer " + token.toUtf8());
    request.body = "{}";
    const backend::Response response = test::waitFor(transport.send(request, 5s));
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.bodyJson().value("code", ""), "session_expired");
}

TEST_F(EndToEndTest, RealtimeDeliversTheUsersNewNotifications)
{
    const QString companyId = signUpWithCompany();
    const QString userId = client.session()->userId();
    RealtimeChannel *channel = client.channel(QStringLiteral("notifications:") + userId);
    QList<Json> records;
    bool subscribed = false;
    // Both handlers are connected before subscribing, so neither signal can be missed.
    QObject::connect(channel, &RealtimeChannel::inserted, channel, [&](const Json &r) { records.append(r); });
    QObject::connect(channel, &RealtimeChannel::subscribed, channel, [&] { subscribed = true; });
    channel->subscribeInserts(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + userId);
    // The insert must wait for this. A notification published before the subscription stands could
    // go by with nobody listening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed; }, 5000));

    // The store and the realtime hub are used on the service's own thread. The lambda refers to
    // locals of this test, which is sound because waitFor blocks until it has run.
    test::waitFor(transport.onServiceThread([&](backend::Service &service) {
        backend::Notifier notifier(service.store(), &service.realtime());
        service.store().transaction([&] {
            notifier.insert(userId, companyId, engine::NotificationKind::message, QStringLiteral("Hello"),
                            QStringLiteral("World"), Json::object());
        });
        // Published after the transaction call has returned, so subscribers are told only once the
        // row has been written.
        notifier.publish();
        return Json();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !records.isEmpty(); }, 5000));
    EXPECT_EQ(records[0]["title"], "Hello");
    EXPECT_EQ(records[0]["user_id"], userId.toStdString());

    client.removeChannel(channel);
    // The service learns of the closed connection some time after removeChannel returns, so the
    // count is polled. Each poll reads it on the service thread.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return test::waitFor(transport.onServiceThread([](backend::Service &service) {
                       return Json(service.realtime().connectionCount());
                   })) == Json(0);
        },
        5000));
}

TEST_F(EndToEndTest, RealtimeRefusesAnotherUsersTopic)
{
    signUpWithCompany();
    // The topic and the filter below name a user other than the one signed in.
    RealtimeChannel *channel = client.channel(QStringLiteral("notifications:someone-else"));
    QString reason;
    QObject::connect(channel, &RealtimeChannel::failed, channel, [&](const QString &r) { reason = r; });
    channel->subscribeInserts(QStringLiteral("notifications"), QStringLiteral("user_id=eq.someone-else"));
    // The refusal arrives as a signal, not an exception. The empty string doubles as the "not yet"
    // state, so any reason ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reason.isEmpty(); }, 5000));
    EXPECT_EQ(reason, QStringLiteral("unauthorized"));
}

} // namespace
} // namespace mirovel::client
