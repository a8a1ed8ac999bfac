/*
 * Runs a real server and talks to it over sockets, checking what a client sees: statuses, headers,
 * the order of answers, when connections close, and what reaches the access log. The
 * HttpServerTest cases run once over plain HTTP and once over TLS. The TlsPortTest cases open
 * plain sockets on a TLS port and leave the handshake undone, to show that such clients are
 * dropped and do not block others. One test stands apart and checks a socket option on a bare
 * HttpConnection without a server.
 */
#include "server/http_connection.h"
#include "server/http_server.h"
#include "server_fixture.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace mirovel;
using namespace mirovel::server;
using mirovel::test::bodyOf;
using mirovel::test::RawHttpClient;
using mirovel::test::RawResponse;
using mirovel::test::request;
using mirovel::test::Security;
using mirovel::test::ServerFixture;
using mirovel::test::ServerFixtureBySecurity;
using mirovel::test::signUp;

namespace {

// Takes the kind of connection as its parameter. A test has to pass security() on to its
// RawHttpClient, or it would speak plain HTTP to the TLS server.
class HttpServerTest : public ServerFixtureBySecurity
{
};

/** A TLS port met by clients that do not speak TLS or stop half way through the handshake. */
class TlsPortTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        // Chosen before the base SetUp runs, so that the setup already knows of it.
        useTls();
        ServerFixture::SetUp();
    }
};

} // namespace

TEST_P(HttpServerTest, HealthAnswers)
{
    RawHttpClient client(port(), security());
    EXPECT_EQ(client.encrypted(), security() == Security::Tls);
    const RawResponse response = client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.value("content-type"), "application/json");
    EXPECT_EQ(Json::parse(response.body.constData())["ok"], true);
    EXPECT_EQ(response.headers.value("connection"), "keep-alive");
}

TEST_P(HttpServerTest, UnknownRouteIs404AndTheConnectionServesOn)
{
    RawHttpClient client(port(), security());
    expectErrorShape(client.exchange("GET /nowhere HTTP/1.1\r\nHost: t\r\n\r\n"), 404, "not_found");
    // Sent on the same client, so it also proves that a 404 does not end the connection.
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200);
}

TEST_P(HttpServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    RawHttpClient client(port(), security());
    // Three requests leave in one write. The 404, 200, 404 pattern shows the order, and the close
    // header marks the third answer, after which the server has to hang up.
    client.send("GET /nowhere HTTP/1.1\r\nHost: t\r\n\r\nGET /health HTTP/1.1\r\nHost: t\r\n\r\n"
                "GET /again HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    // next() gives an optional. An empty RawResponse takes the place of a missing answer, so the
    // check fails instead of reading an empty optional.
    EXPECT_EQ(client.next().value_or(RawResponse{}).status, 404);
    EXPECT_EQ(client.next().value_or(RawResponse{}).status, 200);
    const RawResponse last = client.next().value_or(RawResponse{});
    EXPECT_EQ(last.status, 404);
    EXPECT_EQ(last.headers.value("connection"), "close");
    EXPECT_TRUE(client.waitClosed());
}

TEST_P(HttpServerTest, MalformedRequestIs400ThenClosedAndTheServerServesOn)
{
    RawHttpClient client(port(), security());
    expectErrorShape(client.exchange("GARBAGE\r\n\r\n"), 400, "bad_request");
    // Unlike an unknown route, a request that cannot be parsed ends the connection, since nothing
    // tells where the next one would start.
    EXPECT_TRUE(client.waitClosed());
    expectStillServing();
}

TEST_P(HttpServerTest, OversizedBodyIs413BeforeItIsSent)
{
    RawHttpClient client(port(), security());
    // Declares 16777217 bytes, one more than 16 MiB, and sends none of them. The 413 can therefore
    // come only from the declared length.
    const QByteArray head = "POST /rest/v1/quotes HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                            "Content-Length: " +
                            QByteArray::number(16 * 1024 * 1024 + 1) + "\r\n\r\n";
    expectErrorShape(client.exchange(head), 413, "payload_too_large");
    EXPECT_TRUE(client.waitClosed());
    expectStillServing();
}

TEST_P(HttpServerTest, HeadGivesHeadersWithoutBody)
{
    RawHttpClient client(port(), security());
    client.send("HEAD /nowhere HTTP/1.1\r\nHost: t\r\n\r\n");
    // The argument tells the client that the answer has no body, so that it does not wait for the
    // bytes a Content-Length may announce.
    const RawResponse head = client.next(true).value_or(RawResponse{});
    EXPECT_EQ(head.status, 404);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200)
        << "no stray body bytes";
}

TEST_P(HttpServerTest, AuthRoutesAreLimitedPerAddress)
{
    RawHttpClient client(port(), security());
    // Every auth endpoint counts; an unknown one is the cheapest to ask for many times.
    const QByteArray request = "POST /auth/v1/nothing HTTP/1.1\r\nHost: t\r\n"
                               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    // Calls 0 to 59 have to pass the limiter, and the one after the loop, the 61st, is refused.
    // The loop checks only that the status is not 429, because what the unknown route answers does
    // not matter here.
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(client.exchange(request).status, 429) << "call " << i;
    const RawResponse refused = client.exchange(request);
    expectErrorShape(refused, 429, "over_request_rate_limit");
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200) << "other routes go on";
}

TEST_P(HttpServerTest, AccessLogHasOneLinePerRequestWithoutValues)
{
    RawHttpClient client(port(), security());
    client.exchange("GET /rest/v1/quotes?select=secret_column&id=eq.42 HTTP/1.1\r\nHost: t\r\n"
                    "Authorization: Bearer tok_very_secret\r\n\r\n");
    client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    // The lines are parsed by index below, so the count is asserted first.
    ASSERT_EQ(m_lines.size(), 2);
    const Json first = Json::parse(m_lines[0].constData());
    // The names of the query parameters stay in the logged path and their values are dropped:
    // select=secret_column&id=eq.42 becomes select&id.
    EXPECT_EQ(first["path"], "/rest/v1/quotes?select&id");
    // The bearer token belongs to no session. The refused request is logged all the same.
    EXPECT_EQ(first["status"], 401);
    EXPECT_EQ(first["peer"], "127.0.0.1");
    EXPECT_FALSE(m_lines[0].contains("tok_very_secret"));
    EXPECT_FALSE(m_lines[0].contains("eq.42"));
}

TEST_P(HttpServerTest, PreflightOnlyForTheWebAppOrigin)
{
    // The setting ends in a slash while a browser's Origin header has none. The two must still
    // match, and the answer has to repeat the form without the slash. The client is created after
    // start(), so port() is asked once the new settings are in use.
    start([](ServerSettings &s) { s.service.webAppUrl = QStringLiteral("https://app.example.com/"); });
    RawHttpClient client(port(), security());
    const RawResponse allowed = client.exchange("OPTIONS /rest/v1/quotes HTTP/1.1\r\nHost: t\r\n"
                                                "Origin: https://app.example.com\r\n\r\n");
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.headers.value("access-control-allow-origin"), "https://app.example.com");
    const RawResponse other = client.exchange("OPTIONS /rest/v1/quotes HTTP/1.1\r\nHost: t\r\n"
                                              "Origin: https://evil.example.com\r\n\r\n");
    // A foreign origin gets the same 404 as an unknown route and no allow header, which makes a
    // browser block the cross-origin call.
    EXPECT_EQ(other.status, 404);
    EXPECT_FALSE(other.headers.contains("access-control-allow-origin"));
}

TEST_P(HttpServerTest, StoppingAnswersWhatIsInHandAndRefusesNewConnections)
{
    RawHttpClient client(port(), security());
    client.send("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    bool drained = false;
    // Connected before stop() is called, so a signal sent during stop() is not missed.
    QObject::connect(m_server.get(), &Server::stopped, [&] { drained = true; });
    (void)QTest::qWaitFor([&] { return m_server->http().requestsInHand() > 0; }, 2000);
    // The wait above runs the event loop until the server has taken the request in, so that stop()
    // meets work in hand. The answer still arrives, but now with connection: close.
    m_server->stop();
    const RawResponse response = client.next().value_or(RawResponse{});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.value("connection"), "close");
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained; }, 5000));
    // Opened only after the stopped signal, when the port must no longer accept connections.
    RawHttpClient late(port(), security());
    EXPECT_FALSE(late.connected());
}

TEST_P(HttpServerTest, BadRequestsWithASessionGetClearAnswersAndTheServerServesOn)
{
    RawHttpClient client(port(), security());
    // Signing up gives the session token that the cases below carry. Without it they would be
    // refused for the missing session and never reach the fault under test.
    const QString token = signUp(client, QStringLiteral("owner@server.test"));
    ASSERT_FALSE(token.isEmpty());
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int status;
        // Null where the exact code is left open. Then only the status and the presence of a code
        // are checked.
        const char *code;
    };
    // Broken JSON, but sent with its true length of 9 bytes. The HTTP framing stays valid, so the
    // connection can serve the next request.
    const QByteArray garbled = "{\"name\": ";
    const std::vector<Case> cases{
        {"unknown column", request("GET", "/rest/v1/quotes?select=id,no_such_column", Json(), token), 400,
         "42703"},
        {"unknown table", request("GET", "/rest/v1/no_such_table", Json(), token), 404, "42P01"},
        {"unknown procedure", request("POST", "/rest/v1/rpc/no_such_procedure", Json::object(), token), 404,
         "not_found"},
        {"malformed body",
         "POST /rest/v1/customers HTTP/1.1\r\nHost: t\r\nAuthorization: Bearer " + token.toUtf8() +
             "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(garbled.size()) +
             "\r\n\r\n" + garbled,
         400, nullptr},
    };
    // The cases share one connection, so each one also shows that the error before it left the
    // connection usable.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawResponse response = client.exchange(c.bytes);
        if (c.code) {
            expectErrorShape(response, c.status, c.code);
        } else {
            EXPECT_EQ(response.status, c.status) << response.body.toStdString();
            EXPECT_TRUE(bodyOf(response).contains("code"));
        }
    }
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200);
}

TEST_P(HttpServerTest, ALargeAnswerArrivesWholeAndTheNextOneAfterIt)
{
    // An answer past the socket buffer's grain goes out as its head and then its body; a request
    // sent behind it on the same connection is answered after the whole body.
    RawHttpClient client(port(), security());
    const QString token = signUp(client, QStringLiteral("owner@server.test"));
    // The rows need a company to belong to. The procedure answers with its id, which is used below
    // as company_id.
    const RawResponse company = client.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", nullptr}, {"p_phone", nullptr}}, token));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();
    Json rows = Json::array();
    // A name takes at least 212 bytes, and as {"name":"..."} with a comma at least 224. Over 300
    // rows that is more than 67000 bytes, past the 65536 checked below. The ë takes two bytes in
    // UTF-8, so a length counted in characters would come out too small.
    for (int i = 0; i < 300; ++i)
        rows.push_back(Json{{"company_id", bodyOf(company)},
                            {"name", "Klient " + std::to_string(i) + " " + std::string(200, 'x') + " ë"}});
    ASSERT_EQ(client.exchange(request("POST", "/rest/v1/customers", rows, token)).status, 201);

    // Both requests go out in one write, so the second is waiting while the large answer is still
    // being sent.
    client.send(request("GET", "/rest/v1/customers?select=name&order=name.asc", Json(), token) +
                "GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    const RawResponse large = client.next().value_or(RawResponse{});
    ASSERT_EQ(large.status, 200) << large.body.left(200).toStdString();
    EXPECT_GT(large.body.size(), 64 * 1024);
    EXPECT_EQ(large.headers.value("content-length").toLongLong(), large.body.size());
    const Json names = bodyOf(large);
    ASSERT_EQ(names.size(), 300u);
    // Klient 0 sorts first, as no other name has a 0 right after the space.
    EXPECT_EQ(names[0]["name"], "Klient 0 " + std::string(200, 'x') + " ë");
    const RawResponse health = client.next().value_or(RawResponse{});
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(bodyOf(health)["ok"], true);
}

TEST(HttpConnectionTest, AnswersAreSentWithoutWaitingForTheClientsAcknowledgement)
{
    // An answer goes out as two writes (head, body); with Nagle's algorithm on, the second waited for
    // the client's delayed acknowledgement of the first, some 40 ms per read.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    ASSERT_TRUE(listener.waitForNewConnection(5000));
    QTcpSocket *accepted = listener.nextPendingConnection();
    ASSERT_NE(accepted, nullptr);
    // The option has to be off beforehand, or the check after the constructor would prove nothing.
    ASSERT_EQ(accepted->socketOption(QAbstractSocket::LowDelayOption).toInt(), 0);
    HttpConnection connection(accepted, 1024);
    EXPECT_EQ(accepted->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

// Gives each TEST_P above two runs, and nameOf puts the kind of connection into the test's name.
INSTANTIATE_TEST_SUITE_P(Security, HttpServerTest, ::testing::Values(Security::Plain, Security::Tls),
                         HttpServerTest::nameOf);

TEST_F(TlsPortTest, ClientsThatDoNotFinishAHandshakeAreClosedWhileOthersAreServed)
{
    // Set before the first client connects. At 300 ms it leaves ample room within the 2000 ms that
    // waitClosed() allows below.
    m_server->http().setHandshakeLimit(std::chrono::milliseconds(300));
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    // The two cases that carry text have the word secret in it, so the log check at the end would
    // notice if bytes from a failed handshake were written out.
    const std::vector<Case> cases{
        {"plain HTTP", "GET /rest/v1/quotes?select=id HTTP/1.1\r\nHost: t\r\n"
                       "Authorization: Bearer tok_plain_secret\r\n\r\n"},
        {"silent after connecting", {}},
        {"greeting cut short", QByteArray::fromHex("16030100")},
        {"garbage for a greeting", QByteArray::fromHex("1603010010") + "tok_garbage_secret_0123456789"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpClient client(port());
        // Only the TCP connection is meant. This client gets no security argument and never starts
        // a TLS handshake.
        ASSERT_TRUE(client.connected());
        client.send(c.bytes);
        // Another client is served while this one is still stuck. The health request behind it
        // also adds one line to the log.
        expectStillServing();
        // Well inside the default limit: the limit set above is the one that closes it.
        EXPECT_TRUE(client.waitClosed(2000)) << "the connection was left open";
        // Even the client that sent a proper plain HTTP request gets no HTTP answer on the TLS
        // port.
        EXPECT_FALSE(client.next(false, 100).has_value()) << "an HTTP answer came back";
    }
    expectStillServing();
    // Four health checks in the loop and one after it make 5 lines. The failed handshakes
    // themselves leave none.
    ASSERT_EQ(m_lines.size(), qsizetype(cases.size() + 1));
    for (const QByteArray &line : m_lines) {
        EXPECT_EQ(Json::parse(line.constData())["path"], "/health") << line.toStdString();
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();
    }
}

TEST_F(TlsPortTest, ClientsSilentInTheHandshakeDoNotHoldOthersOff)
{
    // Far past the waits below: only a server that handshakes with others meanwhile passes.
    m_server->http().setHandshakeLimit(std::chrono::seconds(60));
    // Holds the clients until the test ends. If they were destroyed inside the loop, their sockets
    // would close and nothing would be blocking the server.
    std::vector<std::unique_ptr<RawHttpClient>> silent;
    for (int i = 0; i < 64; ++i) {
        silent.push_back(std::make_unique<RawHttpClient>(port()));
        ASSERT_TRUE(silent.back()->connected()) << "client " << i;
    }
    // With 64 handshakes pending, a server that finished them one after another would not get to
    // this client in time.
    expectStillServing();
}
