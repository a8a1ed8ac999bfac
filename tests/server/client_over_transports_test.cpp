// The same client scenarios on the embedded service and over HTTP and HTTPS to a server; with the
// PostgreSQL run of this suite the server side stores in PostgreSQL.

#include "../support/wait_for.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "client/realtime_channel.h"
#include "client/session.h"
#include "server/realtime_front.h"
#include "server/server.h"
#include "server/service_pool.h"
#include "test_certificate.h"

#include <QTest>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;

// The suite's parameter: SetUp builds the transport from it, and tests read it to skip what a
// transport cannot do.
enum class Via { InProcess, Http, Https };

// Runs each scenario once per Via value. Both clients share one transport, and so the same stored
// data, but each signs up for itself, which lets a test play two users against each other.
class ClientOverTransportsTest : public ::testing::TestWithParam<Via>
{
protected:
    void SetUp() override
    {
        backend::Settings settings = backend::Settings::forTests();
        // Sign-up must yield a session at once, because companyOf calls create_company straight
        // after it.
        settings.autoconfirm = true;
        if (GetParam() == Via::InProcess) {
            m_transport = std::make_unique<InProcessTransport>(settings);
        } else {
            server::ServerSettings serverSettings;
            serverSettings.service = settings;
            // Port 0 lets the system pick a free port; the real number is known only after
            // listen(), so the address below is built after it.
            serverSettings.port = 0;
            if (GetParam() == Via::Https) {
                // The app trusts the server's certificate as it would a company's own authority.
                m_certificate = std::make_unique<test::TestCertificate>();
                // A failed assertion here ends SetUp and skips the test body, but TearDown still
                // runs, so it has to cope with members that were never set.
                ASSERT_TRUE(m_certificate->made());
                m_certificate->trust();
                serverSettings.tls = m_certificate->serverSide();
            }
            m_server = std::make_unique<server::Server>(serverSettings, m_log);
            ASSERT_TRUE(m_server->listen());
            const QString scheme =
                GetParam() == Via::Https ? QStringLiteral("https") : QStringLiteral("http");
            m_transport = makeTransport(
                QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(m_server->port()), QString(), settings);
        }
        m_client = std::make_unique<Client>(*m_transport, nullptr);
        m_other = std::make_unique<Client>(*m_transport, nullptr);
    }

    void TearDown() override
    {
        // Users go before what they use: the clients hold the transport by reference, and the
        // transport talks to the server. The members are declared in the opposite order, so plain
        // destruction would follow the same sequence.
        m_other.reset();
        m_client.reset();
        m_transport.reset();
        m_server.reset();
    }

    // Signs the client up under the email and creates a company as that user, returning the
    // company's id, or an empty string when the answer is not a string. It is static and takes the
    // client, so it also serves clients a test makes itself.
    static QString companyOf(Client &client, const QString &email)
    {
        const SignUpResult result = test::waitFor(client.signUp(
            email, QStringLiteral("secret-pass"), Json{{"full_name", "Ana"}, {"locale", "en"}}));
        EXPECT_TRUE(result.session.has_value());
        const Json company =
            test::waitFor(client.rpc(QStringLiteral("create_company"),
                                     Json{{"p_name", "Dritare"}, {"p_city", "Tirana"}, {"p_phone", ""}}));
        return company.is_string() ? QString::fromStdString(company.get<std::string>()) : QString();
    }

    /** The raw answer of a request with the given authorization header (none when empty). */
    backend::Response raw(const QByteArray &method, const QString &path, const QByteArray &authorization,
                          const QList<std::pair<QString, QString>> &query = {})
    {
        // The request goes straight to the transport, past the Client, so the authorization header
        // is exactly the one the test chose.
        backend::Request request;
        request.method = method;
        request.path = path;
        request.query = query;
        if (!authorization.isEmpty())
            request.headers.insert("authorization", authorization);
        return test::waitFor(m_transport->send(request, 10s));
    }

    /** Moves the service's clock forward, as if that much time had passed. */
    void advanceClock(std::chrono::seconds by)
    {
        // Sets a fixed instant rather than an offset: with two hours, the clock jumps 7200 seconds
        // ahead of the store's current time and then stands still there.
        const auto move = [by](backend::Service &service) {
            const QDateTime later = service.store().now().addSecs(by.count());
            service.store().setClock([later] { return later; });
        };
        if (m_server) {
            // The clock is set on one service's store at a time, so every service in the pool
            // needs the move; one left out would still judge tokens by the old time.
            for (int i = 0; i < m_server->pool().size(); ++i)
                m_server->pool().runOn(i, move);
        } else {
            // The cast holds because SetUp creates m_server for every transport but the in-process
            // one. Waiting here makes sure the clock has moved before the test goes on.
            test::waitFor(static_cast<InProcessTransport &>(*m_transport)
                              .onServiceThread([move](backend::Service &service) {
                                  move(service);
                                  return Json();
                              }));
        }
    }

    std::unique_ptr<test::TestCertificate> m_certificate;
    // Discards its lines; it is declared before m_server, which is given it at construction, so it
    // outlives the server.
    server::AccessLog m_log{[](const QByteArray &) {}};
    std::unique_ptr<server::Server> m_server;
    std::unique_ptr<Transport> m_transport;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<Client> m_other;
};

TEST_P(ClientOverTransportsTest, TableRoundTripWithQuotedSearch)
{
    const QString companyId = companyOf(*m_client, QStringLiteral("ana@example.com"));
    const Json inserted = test::waitFor(m_client->from(QStringLiteral("customers"))
                                            .object()
                                            .insert(Json{{"company_id", companyId.toStdString()},
                                                         {"name", "Besa, \"B\" (Durrës) 100%"},
                                                         {"phone", "+355 69 000"}}));
    ASSERT_TRUE(inserted.is_object()) << inserted.dump();
    // The stored name and the pattern hold quotes and a parenthesis, which must reach the filter
    // as plain text. The match ignores case, so "b" (durr finds "B" (Durrës), and as the phone
    // pattern matches nothing, the row can only come through its name.
    const Json found = test::waitFor(m_client->from(QStringLiteral("customers"))
                                         .select(QStringLiteral("id, name"))
                                         .eq(QStringLiteral("company_id"), companyId.toStdString())
                                         .orIlike({{QStringLiteral("name"), QStringLiteral("*\"b\" (durr*")},
                                                   {QStringLiteral("phone"), QStringLiteral("*nothing*")}})
                                         .order(QStringLiteral("name"))
                                         .limit(500)
                                         .get());
    ASSERT_EQ(found.size(), 1u) << found.dump();
    EXPECT_EQ(found[0]["name"], "Besa, \"B\" (Durrës) 100%");
    EXPECT_EQ(test::waitFor(m_client->from(QStringLiteral("customers")).select(QStringLiteral("id")).count()),
              1);
    // Times order as times on both stores (text alone orders byte-wise).
    const Json newest = test::waitFor(m_client->from(QStringLiteral("customers"))
                                          .select(QStringLiteral("name"))
                                          .order(QStringLiteral("created_at"), false)
                                          .limit(1)
                                          .get());
    EXPECT_EQ(newest.size(), 1u) << newest.dump();
}

TEST_P(ClientOverTransportsTest, NoncharactersInTextsComeBackAsSent)
{
    // Legal in JSON and UTF-8, and each changed on some way once (SQLite read U+FFFE and U+FFFF as
    // U+FFFD).
    const char32_t points[] = {0xFFFF, 0xFFFE, 0xFDD0, 0x1FFFF, 0x10FFFF};
    const QString companyId = companyOf(*m_client, QStringLiteral("ana@example.com"));
    for (const char32_t point : points) {
        // Points above 0xFFFF take two UTF-16 units in the QString, for example 0x1FFFF becomes
        // D83F DFFF, and four bytes in UTF-8, so both widths are covered.
        const std::string name = (QStringLiteral("Besa ") + QString::fromUcs4(&point, 1)).toStdString();
        SCOPED_TRACE(QString::number(uint(point), 16).toStdString());
        const Json inserted =
            test::waitFor(m_client->from(QStringLiteral("customers"))
                              .object()
                              .insert(Json{{"company_id", companyId.toStdString()}, {"name", name}}));
        ASSERT_TRUE(inserted.is_object()) << inserted.dump();
        EXPECT_EQ(inserted["name"], name);
        // The insert's answer could merely echo the input, so the row is read again. Selecting by
        // its own id keeps the rows of earlier points out.
        const Json found = test::waitFor(m_client->from(QStringLiteral("customers"))
                                             .select(QStringLiteral("name"))
                                             .eq(QStringLiteral("id"), inserted["id"].get<std::string>())
                                             .get());
        EXPECT_EQ(found, Json::array({Json{{"name", name}}}));
    }
}

TEST_P(ClientOverTransportsTest, RefusalsCarryTheServicesCode)
{
    // Signing in first makes the unknown column the reason for the refusal, not a missing token.
    companyOf(*m_client, QStringLiteral("ana@example.com"));
    try {
        test::waitFor(
            m_client->from(QStringLiteral("quotes")).select(QStringLiteral("id, no_such_column")).get());
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 400);
        // 42703 is PostgreSQL's code for an undefined column; it is expected on every transport.
        EXPECT_EQ(error.code(), QStringLiteral("42703"));
    }
}

TEST_P(ClientOverTransportsTest, AccessRulesHoldWhateverTheTransport)
{
    const QString companyId = companyOf(*m_client, QStringLiteral("ana@example.com"));
    test::waitFor(m_client->from(QStringLiteral("customers"))
                      .minimal()
                      .insert(Json{{"company_id", companyId.toStdString()}, {"name", "Ana's customer"}}));
    const QString path = QStringLiteral("/rest/v1/customers");
    EXPECT_EQ(raw("GET", path, {}).status, 401) << "no token";
    const backend::Response forged = raw("GET", path, "Bearer forged-token-that-was-never-issued");
    EXPECT_EQ(forged.status, 401);
    EXPECT_EQ(forged.bodyJson()["code"], "session_expired");

    // Another company's member sees none of Ana's rows and cannot write into her company.
    companyOf(*m_other, QStringLiteral("ben@example.com"));
    const Json seen = test::waitFor(m_other->from(QStringLiteral("customers"))
                                        .eq(QStringLiteral("company_id"), companyId.toStdString())
                                        .get());
    // Reading foreign rows is not an error: the rules filter them out and the answer is empty.
    // Only the write below is refused, with 403.
    EXPECT_TRUE(seen.empty()) << seen.dump();
    // Kept before the clock moves and sent later through raw(), so nothing the client does about
    // its session can replace it.
    const QString expiring = m_other->session()->accessToken;
    try {
        test::waitFor(m_other->from(QStringLiteral("customers"))
                          .insert(Json{{"company_id", companyId.toStdString()}, {"name", "intruder"}}));
        FAIL() << "another company's member wrote a row";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 403);
    }

    // An access token past its hour is refused as an expired session.
    advanceClock(std::chrono::hours(2));
    const backend::Response expired = raw("GET", path, "Bearer " + expiring.toUtf8());
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.bodyJson()["code"], "session_expired");
}

TEST_P(ClientOverTransportsTest, RealtimeRejoinsAfterADropAndDeliversOnce)
{
    if (GetParam() == Via::InProcess)
        GTEST_SKIP() << "an in-process connection does not drop";
    ClientOptions options;
    // A single short pause keeps the rejoin well within the five-second waits below.
    options.reconnectPauses = {50ms};
    // The fixture's clients are built without these options, so the test needs its own; as a local
    // it is gone before TearDown resets the transport.
    Client owner(*m_transport, nullptr, options);
    const QString companyId = companyOf(owner, QStringLiteral("ana@example.com"));
    // Ben needs an account before the invitation, which is then expected to notify the owner with
    // member_joined.
    test::waitFor(m_other->signUp(QStringLiteral("ben@example.com"), QStringLiteral("secret-pass"),
                                  Json{{"full_name", "Ben"}}));
    const QString ownerId = owner.session()->userId();

    RealtimeChannel *channel = owner.channel(QStringLiteral("notifications:") + ownerId);
    int joins = 0;
    QList<Json> rows;
    // Connected before subscribing, so the first join cannot be missed.
    QObject::connect(channel, &RealtimeChannel::subscribed, [&] { ++joins; });
    QObject::connect(channel, &RealtimeChannel::inserted, [&](const Json &row) { rows.append(row); });
    channel->subscribeInserts(QStringLiteral("notifications"), QStringLiteral("user_id=eq.") + ownerId);
    // The drop must hit a channel that has joined; otherwise the second count would not prove a
    // rejoin.
    ASSERT_TRUE(QTest::qWaitFor([&] { return joins == 1; }, 5000));

    m_server->realtime().closeAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return joins == 2; }, 5000)) << "no rejoin after the drop";

    // Invited only after the rejoin, so the row has to arrive over the new connection.
    test::waitFor(owner.rpc(
        QStringLiteral("invite_member"),
        Json{{"p_company", companyId.toStdString()}, {"p_email", "ben@example.com"}, {"p_role", "sales"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows.isEmpty(); }, 5000)) << "no insert after the rejoin";
    // The wait above ends at the first row; this one gives a second copy time to show up.
    QTest::qWait(300);
    EXPECT_EQ(rows.size(), 1) << "delivered more than once to one subscription";
    EXPECT_EQ(rows.first()["kind"], "member_joined");
}

TEST(ClientOverHttpsTest, AServerCertificateTheAppDoesNotTrustIsANetworkFailure)
{
    test::TestCertificate certificate; // made, never trusted
    ASSERT_TRUE(certificate.made());
    server::ServerSettings serverSettings;
    serverSettings.service = backend::Settings::forTests();
    serverSettings.port = 0;
    serverSettings.tls = certificate.serverSide();
    const server::AccessLog log([](const QByteArray &) {});
    server::Server server(serverSettings, log);
    ASSERT_TRUE(server.listen());
    const std::unique_ptr<Transport> transport = makeTransport(
        QStringLiteral("https://127.0.0.1:%1").arg(server.port()), QString(), serverSettings.service);

    backend::Request request;
    request.method = "GET";
    request.path = QStringLiteral("/health");
    // The handshake fails before any HTTP answer exists, so the error is a NetworkError and not a
    // BackendError with a status.
    EXPECT_THROW(test::waitFor(transport->send(request, 5s)), NetworkError);

    const std::unique_ptr<RealtimeSocket> realtime = transport->openRealtime();
    bool opened = false;
    bool closed = false;
    // The handlers are attached after openRealtime() returns, so the test relies on the signals
    // coming later, from the event loop that qWaitFor runs.
    QObject::connect(realtime.get(), &RealtimeSocket::opened, [&] { opened = true; });
    QObject::connect(realtime.get(), &RealtimeSocket::closed, [&] { closed = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "the realtime socket did not give up";
    EXPECT_FALSE(opened);
}

// The last argument names each run, giving
// Transports/ClientOverTransportsTest.RefusalsCarryTheServicesCode/Https instead of a bare index.
// GoogleTest requires these names to be unique and not empty.
INSTANTIATE_TEST_SUITE_P(Transports, ClientOverTransportsTest,
                         ::testing::Values(Via::InProcess, Via::Http, Via::Https),
                         [](const ::testing::TestParamInfo<Via> &info) {
                             switch (info.param) {
                             case Via::InProcess:
                                 return std::string("InProcess");
                             case Via::Http:
                                 return std::string("Http");
                             case Via::Https:
                                 return std::string("Https");
                             }
                             // Reached only by a value outside the enumerators; the switch has no
                             // default, so compilers can warn when a new one is not handled.
                             return std::string();
                         });

} // namespace
} // namespace mirovel::client
