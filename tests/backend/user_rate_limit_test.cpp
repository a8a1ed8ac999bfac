#include "backend/presence.h"
#include "backend/rate_limit.h"
#include "lock_waiters.h"
#include "service_fixture.h"

#include <QThread>
#include <atomic>
#include <memory>
#include <stdexcept>

using namespace mirovel;
using namespace mirovel::backend;
using namespace mirovel::backend::test;

namespace {

constexpr int limit = 20;
constexpr int batch = 5;

/** Services counting their users' requests, on a database that more services can open. */
class UserRateLimitTest : public ServiceFixture
{
protected:
    void adjust(Settings &settings) override
    {
        settings.db = Settings::forTests(m_dir.path()).db;
        m_requestLimit = std::make_shared<UserRateLimit>(limit, batch);
    }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        ana = confirmedUser(QStringLiteral("ana@example.com"));
        ben = confirmedUser(QStringLiteral("ben@example.com"));
    }

    static Response read(Service &service, const TestUser &user)
    {
        return callOn(service, "GET", QStringLiteral("/rest/v1/profiles"), Json(), user.accessToken,
                      {{QStringLiteral("select"), QStringLiteral("id")}});
    }

    /** How many of `count` reads the service answered; every other answer is the limit's refusal. */
    static int served(Service &service, const TestUser &user, int count)
    {
        int answered = 0;
        for (int i = 0; i < count; ++i) {
            const Response response = read(service, user);
            if (response.status == 200)
                ++answered;
            else
                expectError(response, 429, "rate_limit", "Request rate limit reached");
        }
        return answered;
    }

    /** The user's requests of the last minute as the store holds them. */
    int stored(const TestUser &user)
    {
        return RateLimit::count(service().store(), UserRateLimit::counterKey(user.id), 60);
    }

    TestUser ana;
    TestUser ben;
};

} // namespace

TEST_F(UserRateLimitTest, PastTheLimitTheUserIsRefusedWhileOthersAreServed)
{
    EXPECT_EQ(served(service(), ana, limit + 3), limit);
    EXPECT_EQ(served(service(), ben, 1), 1);
    // The auth endpoints have limits of their own: a refused user can still refresh the session.
    EXPECT_EQ(call("GET", QStringLiteral("/auth/v1/user"), Json(), ana.accessToken).status, 200);
    const Response refreshed = refresh(ana.refreshToken);
    ASSERT_EQ(refreshed.status, 200) << refreshed.body.toStdString();
    EXPECT_EQ(served(service(), fromSession(refreshed.bodyJson()), 1), 0)
        << "the limit is the user's, not the session's";
}

namespace {

struct RequestKind
{
    const char *name;
    QByteArray method;
    QString path;
    QList<std::pair<QString, QString>> query; // "{user}" in a value stands for the caller's id
    Json body;
    bool counted;
};

class UserRateLimitKindTest : public UserRateLimitTest, public ::testing::WithParamInterface<RequestKind>
{
};

} // namespace

TEST_P(UserRateLimitKindTest, EveryAuthenticatedRequestCountsButAuth)
{
    const RequestKind &kind = GetParam();
    QList<std::pair<QString, QString>> query = kind.query;
    for (auto &pair : query)
        pair.second.replace(QStringLiteral("{user}"), ana.id);
    for (int i = 0; i < limit; ++i) {
        const Response response = call(kind.method, kind.path, kind.body, ana.accessToken, query);
        ASSERT_NE(response.status, 429) << response.body.toStdString();
    }
    EXPECT_EQ(served(service(), ana, 1), kind.counted ? 0 : 1);
    if (kind.counted)
        expectError(call(kind.method, kind.path, kind.body, ana.accessToken, query), 429, "rate_limit");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UserRateLimitKindTest,
    ::testing::Values(
        RequestKind{
            "TableRead", "GET", QStringLiteral("/rest/v1/companies"), {{"select", "id"}}, Json(), true},
        RequestKind{"TableWrite",
                    "PATCH",
                    QStringLiteral("/rest/v1/profiles"),
                    {{"id", "eq.{user}"}},
                    Json{{"full_name", "Ana"}},
                    true},
        RequestKind{
            "Procedure", "POST", QStringLiteral("/rest/v1/rpc/is_platform_admin"), {}, Json::object(), true},
        RequestKind{
            "UnknownProcedure", "POST", QStringLiteral("/rest/v1/rpc/no_such"), {}, Json::object(), true},
        RequestKind{
            "Function", "POST", QStringLiteral("/functions/v1/read-sketch"), {}, Json::object(), true},
        RequestKind{"AuthUser", "GET", QStringLiteral("/auth/v1/user"), {}, Json(), false}),
    [](const ::testing::TestParamInfo<RequestKind> &info) { return std::string(info.param.name); });

TEST_F(UserRateLimitTest, CountsReachTheStoreInBatchesOrAfterASecondNotPerRequest)
{
    // A user's first request only reads their total; nothing is written until a batch fills.
    EXPECT_EQ(served(service(), ana, batch - 1), batch - 1);
    EXPECT_EQ(served(service(), ben, 2), 2);
    EXPECT_EQ(stored(ana), 0);
    EXPECT_EQ(stored(ben), 0);
    // Ana's full batch is written, and Ben's requests go along in the same transaction.
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_EQ(stored(ana), batch);
    EXPECT_EQ(stored(ben), 2);
    // Short of a batch, the counts go once a second has passed.
    EXPECT_EQ(served(service(), ben, 1), 1);
    EXPECT_EQ(stored(ben), 2);
    advance(1);
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_EQ(stored(ana), batch + 1);
    EXPECT_EQ(stored(ben), 3);
}

TEST_F(UserRateLimitTest, CountsNeverWaitForAnotherWriter)
{
    // Another thread of the server holds a long write (an import, a large order) until told to stop,
    // 8 s at most.
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        const std::unique_ptr<Service> own = openService(nullptr);
        own->store().transaction([&] {
            RateLimit::record(own->store(), QStringLiteral("long-write"), 60);
            holding = true;
            for (int waited = 0; waited < 8000 && !release; waited += 10)
                QThread::msleep(10);
        });
        holding = false;
    }));
    writer->start();
    while (!holding.load())
        QThread::msleep(1);

    // A batch fills meanwhile; its count stays in memory instead of waiting for the write turn.
    EXPECT_EQ(served(service(), ana, batch + 1), batch + 1);
    EXPECT_TRUE(holding.load()) << "the reads waited for the long write to end";
    release = true;
    writer->wait();
    // Once the turn is free, the counts held back go with the next write.
    advance(1);
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_EQ(stored(ana), batch + 2);
}

TEST_F(UserRateLimitTest, BookkeepingNeverWaitsForAWriterOutsideTheProcess)
{
    const auto lastSeen = [this] {
        return selectRow(service().store(), QStringLiteral("profiles"), QStringLiteral("id = ?"), {ana.id})
            .value()["last_seen"];
    };
    // Another process (an import) writes the database until told to stop, 8 s at most: on SQLite it
    // holds the file's write lock, on PostgreSQL the lock of Ana's profile row. It begins its
    // transaction by hand, as another process does: the store's own would take this process's
    // write turn, which the bookkeeping already steps aside for.
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        const std::unique_ptr<Store> other = Store::open(m_settings.db);
        other->exec(other->dialect().beginWrite());
        other->exec(QStringLiteral("UPDATE profiles SET full_name = ? WHERE id = ?"),
                    {QStringLiteral("Imported"), ana.id});
        holding = true;
        for (int waited = 0; waited < 8000 && !release; waited += 10)
            QThread::msleep(10);
        other->exec(QStringLiteral("ROLLBACK"));
        holding = false;
    }));
    writer->start();
    while (!holding.load())
        QThread::msleep(1);

    // Both kinds of bookkeeping are due: the last note of Ana is older than its interval, and a
    // batch of her requests fills.
    advance(Presence::kLastSeenSeconds + 60);
    const Json before = lastSeen();
    EXPECT_EQ(served(service(), ana, batch), batch);
    EXPECT_TRUE(holding.load()) << "the reads waited for the other writer";
    EXPECT_EQ(lastSeen(), before) << "the note is left to a later request";
    release = true;
    writer->wait();

    // Once the other writer is done, the next request writes what was left.
    advance(1);
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_EQ(lastSeen(), Store::timestampText(m_now).toStdString());
}

TEST_F(UserRateLimitTest, ACountsWriteThatMeetsAnotherServersRowLeavesTheRequestServed)
{
    // Servers writing the same users' counts at once can meet on a row. Here another connection holds
    // the very row the batch's write upserts, written but not committed, as a server writing the same
    // user's count does: the write gives up at once and the request is served all the same.
    if (service().store().dialect().kind() != SqlDialect::Kind::Postgres)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    EXPECT_EQ(served(service(), ana, batch - 1), batch - 1);
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    std::unique_ptr<QThread> holder(QThread::create([&] {
        const std::unique_ptr<Service> own = openService(nullptr);
        Store &store = own->store();
        try {
            store.transaction([&] {
                store.exec(QStringLiteral("INSERT INTO rate_counters (key, window_start, count, created_at) "
                                          "VALUES (?, ?, 1, ?)"),
                           {UserRateLimit::counterKey(ana.id), Store::timestampText(m_now),
                            Store::timestampText(m_now)});
                holding = true;
                for (int waited = 0; waited < 8000 && !release; waited += 10)
                    QThread::msleep(10);
                throw std::runtime_error("rolled back");
            });
        } catch (const std::runtime_error &) {
        }
        holding = false;
    }));
    holder->start();
    while (!holding.load())
        QThread::msleep(1);
    // The batch fills: its write meets the held row and the request is served while the row is held.
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_TRUE(holding.load()) << "the request waited for the other server's row";
    release = true;
    holder->wait();
    EXPECT_EQ(stored(ana), 0);
    // The counts were kept and go with the next write.
    advance(1);
    EXPECT_EQ(served(service(), ana, 1), 1);
    EXPECT_EQ(stored(ana), batch + 1);
}

TEST_F(UserRateLimitTest, ServiceThreadsOfOneServerShareTheCountExactly)
{
    const std::unique_ptr<Service> other = openService(m_requestLimit);
    int answered = 0;
    for (int i = 0; i < limit + 4; ++i)
        answered += served(i % 2 ? *other : service(), ana, 1);
    EXPECT_EQ(answered, limit);
    EXPECT_EQ(served(*other, ben, 1), 1);
}

TEST_F(UserRateLimitTest, ThreadsServingAtOnceLetExactlyTheLimitThrough)
{
    constexpr int threadCount = 4;
    std::atomic<int> answered = 0;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each service is made, used and closed on its own thread, which owns its connection.
        threads.emplace_back(QThread::create([&] {
            const std::unique_ptr<Service> own = openService(m_requestLimit);
            answered += served(*own, ana, limit);
        }));
        threads.back()->start();
    }
    for (const auto &thread : threads)
        thread->wait();
    EXPECT_EQ(answered.load(), limit);
}

TEST_F(UserRateLimitTest, ServersOnOneDatabaseShareTheCountThroughTheStore)
{
    const std::unique_ptr<Service> other = openService(std::make_shared<UserRateLimit>(limit, batch));
    EXPECT_EQ(served(service(), ana, 2 * batch), 2 * batch);
    // The other server reads what the first has written when it first meets the user.
    EXPECT_EQ(served(*other, ana, limit), limit - 2 * batch);
    // The first learns of the other's requests at its next write, one batch later at most.
    EXPECT_LE(served(service(), ana, limit), batch);
    EXPECT_EQ(served(service(), ana, 1), 0);
    EXPECT_EQ(served(*other, ana, 1), 0);
    EXPECT_EQ(served(*other, ben, 1), 1);
    // A server that has not met the user yet refuses them from their first request.
    const std::unique_ptr<Service> third = openService(std::make_shared<UserRateLimit>(limit, batch));
    EXPECT_EQ(served(*third, ana, 1), 0);
    EXPECT_EQ(served(*third, ben, 1), 1);
}

TEST_F(UserRateLimitTest, TheAppsServiceCountsNothing)
{
    const int far = 2 * UserRateLimit::defaultPerMinute;
    service().store().transaction(
        [&] { RateLimit::record(service().store(), UserRateLimit::counterKey(ana.id), 60, far); });
    EXPECT_EQ(served(service(), ana, 1), 0);
    // The service as the app's in-process transport makes it, with no request limit, still serves her.
    const std::unique_ptr<Service> embedded = openService(nullptr);
    EXPECT_EQ(served(*embedded, ana, 2 * batch), 2 * batch);
    EXPECT_EQ(stored(ana), far);
}

TEST_F(UserRateLimitTest, TheWindowMovesOn)
{
    struct Step
    {
        qint64 advanceSeconds;
        int sent;
        int served;
    };
    const Step steps[] = {
        {0, 10, 10},  // t = 0
        {30, 15, 10}, // t = 30: full
        {29, 1, 0},   // t = 59: the first ten are still within the minute
        {2, 15, 10},  // t = 61: they have left it
        {30, 1, 1},   // t = 91: so have the ten of t = 30
    };
    for (const Step &step : steps) {
        advance(step.advanceSeconds);
        SCOPED_TRACE(m_now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(served(service(), ana, step.sent), step.served);
    }
}

TEST_F(UserRateLimitTest, UsersIdleForAMinuteAreForgotten)
{
    served(service(), ana, 1);
    served(service(), ben, 1);
    EXPECT_EQ(m_requestLimit->tracked(), 2);
    advance(61);
    served(service(), ana, 1);
    EXPECT_EQ(m_requestLimit->tracked(), 1);
}
