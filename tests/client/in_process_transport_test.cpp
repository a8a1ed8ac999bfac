/*
 * Checks the transport that runs the service on a thread of its own, and the wrapper that injects
 * faults in front of it. Calls leave the test's thread, are handled on the service thread and come
 * back to the caller, with a time limit kept on the caller's side. Since the service handles work
 * in turn, tests block its thread on purpose to provoke a timeout. The last test uses a slow model
 * to show that waiting for it does not block that thread.
 */
#include "../backend/fake_model.h"
#include "../support/wait_for.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/errors.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace mirovel::client {
namespace {

using namespace std::chrono_literals;

// This request is answered without a session, so it can probe the service before anyone has signed
// up.
backend::Request health()
{
    backend::Request request;
    request.method = "GET";
    request.path = QStringLiteral("/health");
    return request;
}

// No one signs up here, so the client has no session in these tests. The wrapper refers to the
// transport and the client to the wrapper, which fixes the order of the members.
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
    // The lambda writes a local of this thread from the service thread. Waiting for the task
    // before reading it keeps the two from overlapping.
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
        // Without a session the service refuses the read, which gives the 401 checked below.
        test::waitFor(client.from("quotes").get());
        FAIL() << "expected BackendError";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.code(), QStringLiteral("not_authenticated"));
        // Built from the error's own parts, so the check holds whatever the message says.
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
    // Waits until the service thread is free again, so the last call is not held up by the same
    // delay.
    test::waitFor(std::move(busy));
    // The late answer of the stalled call reached nobody; the next call gets its own.
    EXPECT_EQ(test::waitFor(transport.send(health(), 5s)).status, 200);
}

TEST_F(InProcessTransportTest, ServiceThatCannotStartIsUnreachable)
{
    backend::Settings settings = backend::Settings::forTests();
    settings.db = QStringLiteral("unknown-store:mirovel");
    // Construction does not throw, even though the store is unknown. The failure reaches the
    // caller as a NetworkError on the first call, as if the service could not be reached.
    InProcessTransport broken{settings};
    EXPECT_THROW(test::waitFor(broken.send(health(), 5s)), NetworkError);
}

TEST_F(InProcessTransportTest, TestTransportMisbehavesOnDemand)
{
    faulty.setOffline(true);
    EXPECT_THROW(test::waitFor(faulty.send(health(), 5s)), NetworkError);
    faulty.setOffline(false);

    // The count of 1 uses up the refusal on the first matching request, so the second one below
    // passes.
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
    // The four are the offline, refused, answered and stalled sends. Requests are recorded even
    // when they never reach the service.
    EXPECT_EQ(faulty.requests().size(), 4);
}

TEST_F(InProcessTransportTest, RefusalsCanMatchAPathAndLastForEveryCall)
{
    // A count of -1 never runs out, so all three calls in the loop are refused. The path given is
    // only the start of the one requested, and /health does not match it.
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

namespace mirovel::client {
namespace {

// Builds its own transport instead of using the fixture, because the model's address must be in
// the settings before the service is created.
TEST(InProcessOutsideTest, TheServiceAnswersOtherRequestsWhileAReadingWaitsForTheModel)
{
    backend::test::FakeModel model;
    // The model holds its answer for 1500 ms. The 1400 ms bound used below lies just under that,
    // so it separates a call that waited for the model from one that did not.
    model.setReply({200, backend::test::FakeModel::completion(R"({"positions":[]})"), 1500});
    backend::Settings settings = backend::Settings::forTests();
    settings.modelUrl = model.url();
    InProcessTransport transport{settings};
    Client client{transport, nullptr};
    test::waitFor(client.signUp(QStringLiteral("owner@sketch.test"), QStringLiteral("password-123")));
    const Json company =
        test::waitFor(client.rpc(QStringLiteral("create_company"),
                                 Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
    // The length is given explicitly: four escaped bytes plus the six characters of " photo" make
    // 10. The space also ends the last hex escape.
    const Json body{{"image", QByteArray("\xFF\xD8\xFF\xE0 photo", 10).toBase64().toStdString()},
                    {"media_type", "image/jpeg"},
                    {"company_id", company.get<std::string>()}};
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<Json> reading = client.invoke(QStringLiteral("read-sketch"), body, 10s);
    // Waits until the model has received the request. Otherwise the health check might be answered
    // before the reading had begun to wait, and would prove nothing.
    EXPECT_TRUE(QTest::qWaitFor([&model] { return !model.requests().isEmpty(); }, 5000));
    const backend::Response answered = test::waitFor(transport.send(health(), 5s));
    EXPECT_EQ(answered.status, 200);
    EXPECT_LT(clock.elapsed(), 1400) << "the health check waited for the model";
    const Json reply = test::waitFor(reading);
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    // Confirms that the reading really did wait for the model, without which the fast health check
    // would mean little.
    EXPECT_GE(clock.elapsed(), 1400);

    // A caller that stops waiting before the model answers: the reading is still counted and costed.
    QCoro::Task<Json> abandoned = client.invoke(QStringLiteral("read-sketch"), body, 300ms);
    EXPECT_THROW(test::waitFor(std::move(abandoned)), TimeoutError);
    // Counts on the service thread, where the store is used. If the query yields no row the result
    // is -1, which can never equal the expected 2.
    auto readings = [&transport] {
        return test::waitFor(transport.onServiceThread([](backend::Service &service) {
            backend::StoreQuery counted =
                service.store().exec(QStringLiteral("SELECT COUNT(*) FROM ai_usage"));
            return Json(counted.next() ? counted.value(0).toInt() : -1);
        }));
    };
    // One row is for the finished reading and one for the abandoned one. The second is written
    // only after the caller has given up, hence the polling.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readings() == 2; }, 5000)) << readings().dump();
}

} // namespace
} // namespace mirovel::client
