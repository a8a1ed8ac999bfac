#include "../support/wait_for.h"
#include "backend/service.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"

#include <QThread>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;

backend::Request health()
{
    backend::Request request;
    request.method = "GET";
    request.path = QStringLiteral("/health");
    return request;
}

class InProcessTransportTest : public ::testing::Test
{
protected:
    InProcessTransport transport{backend::Settings::forTests()};
    TestTransport faulty{transport};
    Client client{faulty, nullptr};
};

TEST_F(InProcessTransportTest, AnswersComeBackOnTheCallersThread)
{
    QThread *caller = QThread::currentThread();
    QThread *serviceThread = nullptr;
    test::waitFor(transport.onServiceThread([&](backend::Service &) {
        serviceThread = QThread::currentThread();
        return Json();
    }));
    EXPECT_NE(serviceThread, caller);
    const backend::Response response = test::waitFor(transport.send(health(), 5s));
    EXPECT_EQ(QThread::currentThread(), caller);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.bodyJson().value("ok", false), true);
}

TEST_F(InProcessTransportTest, RefusedCallIsABackendErrorWithCodeAndMessage)
{
    try {
        test::waitFor(client.from("quotes").get());
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.code(), QStringLiteral("not_authenticated"));
        EXPECT_EQ(QString::fromUtf8(error.what()), error.code() + QStringLiteral(": ") + error.message());
    }
}

TEST_F(InProcessTransportTest, StalledServiceGivesNetworkErrorAtTheLimitAndDropsTheLateAnswer)
{
    // Keep the service thread busy well past the call's limit.
    auto busy = transport.onServiceThread([](backend::Service &) {
        QThread::msleep(300);
        return Json();
    });
    try {
        test::waitFor(transport.send(health(), 50ms));
        FAIL() << "expected NetworkError";
    } catch (const NetworkError &error) {
        EXPECT_STREQ(error.what(), "Request timed out after 50 ms");
    }
    test::waitFor(std::move(busy));
    // The late answer of the stalled call reached nobody; the next call gets its own.
    EXPECT_EQ(test::waitFor(transport.send(health(), 5s)).status, 200);
}

TEST_F(InProcessTransportTest, ServiceThatCannotStartIsUnreachable)
{
    backend::Settings settings = backend::Settings::forTests();
    settings.db = QStringLiteral("unknown-store:mirovel");
    InProcessTransport broken{settings};
    EXPECT_THROW(test::waitFor(broken.send(health(), 5s)), NetworkError);
}

TEST_F(InProcessTransportTest, TestTransportMisbehavesOnDemand)
{
    faulty.setOffline(true);
    EXPECT_THROW(test::waitFor(faulty.send(health(), 5s)), NetworkError);
    faulty.setOffline(false);

    faulty.refuse(503, QStringLiteral("unavailable"), 1, QStringLiteral("/health"),
                  QStringLiteral("Service unavailable, try again"));
    const backend::Response refused = test::waitFor(faulty.send(health(), 5s));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.bodyJson().value("code", ""), "unavailable");
    EXPECT_EQ(test::waitFor(faulty.send(health(), 5s)).status, 200); // only the next one was refused

    faulty.stallNext();
    try {
        test::waitFor(faulty.send(health(), 30ms));
        FAIL() << "expected NetworkError";
    } catch (const NetworkError &error) {
        EXPECT_STREQ(error.what(), "Request timed out after 30 ms");
    }
    EXPECT_EQ(faulty.requests().size(), 4);
}

TEST_F(InProcessTransportTest, RefusalsCanMatchAPathAndLastForEveryCall)
{
    faulty.refuse(429, QStringLiteral("rate_limit"), -1, QStringLiteral("/rest/v1/rpc/"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(test::waitFor(faulty.send(
                                    [] {
                                        backend::Request r;
                                        r.method = "POST";
                                        r.path = QStringLiteral("/rest/v1/rpc/recalc_quote");
                                        return r;
                                    }(),
                                    5s))
                      .status,
                  429);
    EXPECT_EQ(test::waitFor(faulty.send(health(), 5s)).status, 200);
    faulty.reset();
}

} // namespace
} // namespace mirovel::client
