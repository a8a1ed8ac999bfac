#include "server/http_server.h"
#include "server/server.h"

#include "raw_http_client.h"

#include "engine/json.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::server;
using mirovel::server::testing::RawHttpClient;
using mirovel::server::testing::RawResponse;

namespace {

/** The server on a free loopback port with one service thread on a private in-memory store. */
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    void start(std::function<void(ServerSettings &)> adjust)
    {
        m_server.reset();
        ServerSettings settings;
        settings.service = backend::Settings::forTests();
        settings.address = QHostAddress::LocalHost;
        settings.port = 0;
        if (adjust)
            adjust(settings);
        m_server = std::make_unique<Server>(settings, m_log);
        ASSERT_TRUE(m_server->listen()) << m_server->errorString().toStdString();
    }

    quint16 port() const { return m_server->port(); }

    static void expectErrorShape(const RawResponse &response, int status, const char *code)
    {
        EXPECT_EQ(response.status, status);
        const Json body = Json::parse(response.body.constData(), nullptr, false);
        ASSERT_TRUE(body.is_object()) << response.body.toStdString();
        EXPECT_EQ(body["code"], code);
        EXPECT_TRUE(body["message"].is_string());
        EXPECT_TRUE(body.contains("details") && body.contains("hint"));
    }

    void expectStillServing()
    {
        RawHttpClient client(port());
        const RawResponse health = client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
        EXPECT_EQ(health.status, 200);
    }

    QByteArrayList m_lines;
    AccessLog m_log{[this](const QByteArray &line) { m_lines.append(line); }};
    std::unique_ptr<Server> m_server;
};

} // namespace

TEST_F(HttpServerTest, HealthAnswersOverHttp)
{
    RawHttpClient client(port());
    const RawResponse response = client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.value("content-type"), "application/json");
    EXPECT_EQ(Json::parse(response.body.constData())["ok"], true);
    EXPECT_EQ(response.headers.value("connection"), "keep-alive");
}

TEST_F(HttpServerTest, UnknownRouteIs404AndTheConnectionServesOn)
{
    RawHttpClient client(port());
    expectErrorShape(client.exchange("GET /nowhere HTTP/1.1\r\nHost: t\r\n\r\n"), 404, "not_found");
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200);
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder)
{
    RawHttpClient client(port());
    client.send("GET /nowhere HTTP/1.1\r\nHost: t\r\n\r\nGET /health HTTP/1.1\r\nHost: t\r\n\r\n"
                "GET /again HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(client.next().value_or(RawResponse{}).status, 404);
    EXPECT_EQ(client.next().value_or(RawResponse{}).status, 200);
    const RawResponse last = client.next().value_or(RawResponse{});
    EXPECT_EQ(last.status, 404);
    EXPECT_EQ(last.headers.value("connection"), "close");
    EXPECT_TRUE(client.waitClosed());
}

TEST_F(HttpServerTest, MalformedRequestIs400ThenClosedAndTheServerServesOn)
{
    RawHttpClient client(port());
    expectErrorShape(client.exchange("GARBAGE\r\n\r\n"), 400, "bad_request");
    EXPECT_TRUE(client.waitClosed());
    expectStillServing();
}

TEST_F(HttpServerTest, OversizedBodyIs413BeforeItIsSent)
{
    RawHttpClient client(port());
    const QByteArray head = "POST /rest/v1/quotes HTTP/1.1\r\nHost: t\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + QByteArray::number(16 * 1024 * 1024 + 1) + "\r\n\r\n";
    expectErrorShape(client.exchange(head), 413, "payload_too_large");
    EXPECT_TRUE(client.waitClosed());
    expectStillServing();
}

TEST_F(HttpServerTest, HeadGivesHeadersWithoutBody)
{
    RawHttpClient client(port());
    client.send("HEAD /nowhere HTTP/1.1\r\nHost: t\r\n\r\n");
    const RawResponse head = client.next(true).value_or(RawResponse{});
    EXPECT_EQ(head.status, 404);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200) << "no stray body bytes";
}

TEST_F(HttpServerTest, AuthRoutesAreLimitedPerAddress)
{
    RawHttpClient client(port());
    // Every auth endpoint counts; an unknown one is the cheapest to ask for many times.
    const QByteArray request = "POST /auth/v1/nothing HTTP/1.1\r\nHost: t\r\n"
                               "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    for (int i = 0; i < 60; ++i)
        ASSERT_NE(client.exchange(request).status, 429) << "call " << i;
    const RawResponse refused = client.exchange(request);
    expectErrorShape(refused, 429, "over_request_rate_limit");
    EXPECT_EQ(client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n").status, 200) << "other routes go on";
}

TEST_F(HttpServerTest, AccessLogHasOneLinePerRequestWithoutValues)
{
    RawHttpClient client(port());
    client.exchange("GET /rest/v1/quotes?select=secret_column&id=eq.42 HTTP/1.1\r\nHost: t\r\n"
                    "Authorization: Bearer tok_very_secret\r\n\r\n");
    client.exchange("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_EQ(m_lines.size(), 2);
    const Json first = Json::parse(m_lines[0].constData());
    EXPECT_EQ(first["path"], "/rest/v1/quotes?select&id");
    EXPECT_EQ(first["status"], 401);
    EXPECT_EQ(first["peer"], "127.0.0.1");
    EXPECT_FALSE(m_lines[0].contains("tok_very_secret"));
    EXPECT_FALSE(m_lines[0].contains("eq.42"));
}

TEST_F(HttpServerTest, PreflightOnlyForTheWebAppOrigin)
{
    start([](ServerSettings &s) { s.service.webAppUrl = QStringLiteral("https://app.example.com/"); });
    RawHttpClient client(port());
    const RawResponse allowed = client.exchange("OPTIONS /rest/v1/quotes HTTP/1.1\r\nHost: t\r\n"
                                                "Origin: https://app.example.com\r\n\r\n");
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.headers.value("access-control-allow-origin"), "https://app.example.com");
    const RawResponse other = client.exchange("OPTIONS /rest/v1/quotes HTTP/1.1\r\nHost: t\r\n"
                                              "Origin: https://evil.example.com\r\n\r\n");
    EXPECT_EQ(other.status, 404);
    EXPECT_FALSE(other.headers.contains("access-control-allow-origin"));
}

TEST_F(HttpServerTest, StoppingAnswersWhatIsInHandAndRefusesNewConnections)
{
    RawHttpClient client(port());
    client.send("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    bool drained = false;
    QObject::connect(m_server.get(), &Server::stopped, [&] { drained = true; });
    (void)QTest::qWaitFor([&] { return m_server->http().requestsInHand() > 0; }, 2000);
    m_server->stop();
    const RawResponse response = client.next().value_or(RawResponse{});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers.value("connection"), "close");
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained; }, 5000));
    RawHttpClient late(port());
    EXPECT_FALSE(late.connected());
}
