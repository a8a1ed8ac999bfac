/*
 * Runs a Service without any fixture: each test takes the test settings, changes what it needs,
 * builds the service and hands it requests directly, with no network between. The checks cover
 * what is decided before any table is reached, namely the route, the API key, the session and the
 * size of the body. The last test starts several services at the same moment on one empty database
 * and has each serve a sign-up.
 */
#include "backend/service.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

// Headers, query and body stay empty, so a test adds just what its case is about.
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
    // The request has neither an API key nor a token, and must be answered all the same.
    Service service(Settings::forTests());
    const Response response = service.handle(request("GET", QStringLiteral("/health")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.bodyJson()["ok"], true);
}

// One request and the error it must get. An empty authorization or apikey means that the header is
// not sent.
struct RouteCase
{
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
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
    // The key is fixed before the service is built, so the cases can send the right one, "pk", or
    // a wrong one.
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
    // For these three fields presence is enough: contains() is also true when the value is null.
    EXPECT_TRUE(body.contains("message"));
    EXPECT_TRUE(body.contains("details"));
    EXPECT_TRUE(body.contains("hint"));
}

// A bearer equal to the publishable key counts as no session and gives not_authenticated, while
// any other unknown token gives session_expired.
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
    // One byte over 1 MB, 1,048,577 in all. The bytes are not JSON and no token is sent, so the
    // size has to be checked before the body is parsed or a session is asked for.
    r.body = QByteArray(1024 * 1024 + 1, 'x');
    const Response response = service.handle(r);
    EXPECT_EQ(response.status, 413);
    EXPECT_EQ(response.bodyJson()["code"], "payload_too_large");
}

TEST(ServiceTest, ServicesStartedAtOnceOnAnEmptyDatabaseAllStartAndServe)
{
    // Servers started together (a service manager after a reboot, a deploy) meet on a database that
    // holds nothing yet: one lays it out, the others wait for it, and every one of them then serves.
    // A few rounds, each on a database of its own, as the meeting falls differently every time.
    if (!Settings::forTests().db.startsWith(QLatin1String("postgresql:")))
        GTEST_SKIP() << "one process serves a SQLite file, and starts its services one after the other";
    constexpr int services = 6;
    for (int round = 0; round < 3; ++round) {
        const Settings settings = Settings::forTests();
        // Works as a starting gate: each thread counts itself in and yields until all six have, so
        // their constructors overlap as closely as possible.
        std::atomic<int> ready = 0;
        std::mutex lock;
        QStringList failures;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < services; ++t) {
            // The thread number is captured by value because the loop goes on changing it. The
            // rest is captured by reference and stays alive until the waits below have ended.
            threads.emplace_back(QThread::create([&, t] {
                const auto fail = [&](const QString &what) {
                    // The threads share one list of failures, so each addition takes the lock.
                    const std::lock_guard guard(lock);
                    failures << QStringLiteral("service %1: %2").arg(t).arg(what);
                };
                ++ready;
                while (ready.load() < services)
                    QThread::yieldCurrentThread();
                // An exception that left the thread's function would end the whole test program,
                // so it is recorded as a failure of that service instead.
                try {
                    Service service(settings);
                    Request up = request("POST", QStringLiteral("/auth/v1/signup"));
                    up.peerAddress = QStringLiteral("127.0.0.%1").arg(t + 1);
                    up.body = QByteArray::fromStdString(Json{
                        {"email", QStringLiteral("u%1@start.test").arg(t).toStdString()},
                        {"password", "password-123"}}.dump());
                    const Response answer = service.handle(up);
                    if (answer.status != 200)
                        fail(QString::fromUtf8(answer.body));
                } catch (const std::exception &error) {
                    fail(QString::fromUtf8(error.what()));
                }
            }));
            threads.back()->start();
        }
        // Every thread must have finished before the list is read without the lock, and before the
        // locals they refer to go out of scope.
        for (const auto &thread : threads)
            thread->wait();
        EXPECT_TRUE(failures.isEmpty()) << "round " << round << ":\n"
                                        << failures.join(QLatin1Char('\n')).toStdString();
    }
}
