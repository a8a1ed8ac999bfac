#include "backend/service.h"

#include <gtest/gtest.h>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

Request request(const QByteArray &method, const QString &path)
{
    Request r;
    r.method = method;
    r.path = path;
    return r;
}

} // namespace

TEST(ServiceTest, HealthAnswersWithoutASession)
{
    Service service(Settings::forTests());
    const Response response = service.handle(request("GET", QStringLiteral("/health")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.bodyJson()["ok"], true);
}

struct RouteCase
{
    const char *name;
    QByteArray method;
    const char *path;
    QByteArray authorization;
    QByteArray apikey;
    int status;
    const char *code;
};

class ServiceRouteTest : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(ServiceRouteTest, AnswersWithTheErrorBody)
{
    const RouteCase &c = GetParam();
    Settings settings = Settings::forTests();
    settings.publishableKey = QStringLiteral("pk");
    Service service(settings);
    Request r = request(c.method, QString::fromLatin1(c.path));
    if (!c.authorization.isEmpty())
        r.headers.insert("authorization", c.authorization);
    if (!c.apikey.isEmpty())
        r.headers.insert("apikey", c.apikey);
    const Response response = service.handle(r);
    EXPECT_EQ(response.status, c.status);
    const Json body = response.bodyJson();
    EXPECT_EQ(body["code"], c.code);
    EXPECT_TRUE(body.contains("message"));
    EXPECT_TRUE(body.contains("details"));
    EXPECT_TRUE(body.contains("hint"));
}

INSTANTIATE_TEST_SUITE_P(
    Routes, ServiceRouteTest,
    ::testing::Values(
        RouteCase{"unknown_path", "GET", "/nothing", "", "pk", 404, "not_found"},
        RouteCase{"wrong_api_key", "GET", "/rest/v1/quotes", "", "other", 401, "bad_api_key"},
        RouteCase{"anonymous_table_read", "GET", "/rest/v1/quotes", "", "pk", 401, "not_authenticated"},
        RouteCase{"publishable_key_as_bearer_is_anonymous", "GET", "/rest/v1/quotes", "Bearer pk", "pk", 401,
                  "not_authenticated"},
        RouteCase{"unknown_token", "GET", "/rest/v1/quotes", "Bearer nope", "pk", 401, "session_expired"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ServiceTest, RefusesABodyAboveTheLimit)
{
    Settings settings = Settings::forTests();
    settings.maxBodyMb = 1;
    Service service(settings);
    Request r = request("POST", QStringLiteral("/rest/v1/customers"));
    r.body = QByteArray(1024 * 1024 + 1, 'x');
    const Response response = service.handle(r);
    EXPECT_EQ(response.status, 413);
    EXPECT_EQ(response.bodyJson()["code"], "payload_too_large");
}
