/*
 * Drives the offline layer against a scripted service: reads that fall back on cached data, the
 * stored outbox of changes, its sending one by one or in runs, and the list of refused changes.
 * The fixture replaces the Offline object on the same store to play a restart; what was stored
 * comes back once init() is called. enqueue() starts sending by itself when a sender is set, so
 * cases that need several changes waiting take the sender out first, then set one and call sync().
 * Results are read from what the fake service recorded, the online flag, the pending and failed
 * changes and the number of notifications.
 */
#include "../support/wait_for.h"
#include "client/errors.h"
#include "data/key_value_store.h"
#include "data/offline.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <qcoro/qcorotimer.h>

namespace mirovel::data {
namespace {

using namespace std::chrono_literals;

/** What the fake service does with an operation whose "quote" names a key of the script.
 *  As the answer to a whole call of the batch sender: refuse refuses calls of several
 *  operations only, as a service without batches would, and stall carries the call out but
 *  its answer is lost. */
enum class Answer { ok, network, stall, refuse, pause, duplicate };

/** Stands in for the service: records what arrives, answers as scripted. */
struct FakeService
{
    // Operations carried out, in order of arrival. One answered with an error is not recorded, so
    // a repeated entry means that a change was carried out twice.
    std::vector<Json> received;
    std::map<std::string, Answer> script; // by the operation's "quote"
    Answer otherwise = Answer::ok;
    /** A stalled call answers once this is set, and is lost when it never is. */
    std::shared_ptr<bool> released = std::make_shared<bool>(false);

    // The returned function keeps a pointer to this fake, which therefore has to stay at its
    // address while an Offline may still send. The cases assign a new value to the fixture's
    // member, which keeps the address.
    Offline::Sender sender()
    {
        return [this](const Json &operation) -> QCoro::Task<void> {
            const std::string quote = operation.value("quote", "");
            const auto it = script.find(quote);
            const Answer answer = it == script.end() ? otherwise : it->second;
            switch (answer) {
            case Answer::ok:
                received.push_back(operation);
                break;
            case Answer::network:
                throw client::NetworkError(QStringLiteral("Connection refused"));
            case Answer::stall: {
                // Touches nothing of the test after the wait unless released, because
                // a stalled call may outlive the case that started it.
                const std::shared_ptr<bool> release = released;
                // Up to 250 waits of 20 ms make 5 s, far beyond the 200 ms limit set in restart(),
                // so unless a case raises that limit the sync gives up long before this call ends.
                // A release is noticed within about 20 ms.
                for (int i = 0; i < 250 && !*release; ++i)
                    co_await QCoro::sleepFor(20ms);
                if (!*release)
                    throw client::NetworkError(QStringLiteral("Connection closed"));
                received.push_back(operation);
                break;
            }
            case Answer::refuse:
                // The kind of refusal that moves a change to the failed list, where its status and
                // code are checked.
                throw client::BackendError(403, QStringLiteral("42501"),
                                           QStringLiteral("permission denied for table quotes"));
            case Answer::pause:
                // An answer that asks for patience: the change stays in the outbox, and the layer
                // stays online because the service did respond.
                throw client::BackendError(503, QStringLiteral("unavailable"),
                                           QStringLiteral("Service unavailable, try again"));
            case Answer::duplicate:
                // Means success for "create_quote", whose quote is there already, and a refusal
                // for "update_quote".
                throw client::BackendError(
                    409, QStringLiteral("23505"),
                    QStringLiteral("duplicate key value violates unique constraint \"quotes_pkey\""));
            }
        };
    }
};

/** The fake service's answers as the errors of a batch's outcomes. */
std::exception_ptr outcomeOf(Answer answer)
{
    // A null pointer stands for an operation that was carried out. A stall gives null too, because
    // a lost answer belongs to the whole call and not to one operation's outcome.
    switch (answer) {
    case Answer::ok:
    case Answer::stall:
        return nullptr;
    case Answer::network:
        return std::make_exception_ptr(client::NetworkError(QStringLiteral("Connection refused")));
    case Answer::refuse:
        return std::make_exception_ptr(client::BackendError(
            403, QStringLiteral("42501"), QStringLiteral("permission denied for table quotes")));
    case Answer::pause:
        return std::make_exception_ptr(client::BackendError(
            503, QStringLiteral("unavailable"), QStringLiteral("Service unavailable, try again")));
    case Answer::duplicate:
        return std::make_exception_ptr(client::BackendError(
            409, QStringLiteral("23505"),
            QStringLiteral("duplicate key value violates unique constraint \"quotes_pkey\"")));
    }
    // Not reached for the named answers, since the switch returns for each of them.
    return nullptr;
}

/** The fake service taking runs of operations in one call. */
struct FakeBatchService : FakeService
{
    // Answer to the call as a whole, looked at before the script settles single operations. With
    // ok the script alone decides.
    Answer call = Answer::ok;
    std::vector<size_t> calls; // the size of each call's run

    Offline::BatchSender batchSender()
    {
        return [this](std::vector<Json> operations) -> QCoro::Task<std::vector<std::exception_ptr>> {
            // Counted before anything can throw, so calls that fail show up in the sizes too.
            calls.push_back(operations.size());
            if (call == Answer::network)
                throw client::NetworkError(QStringLiteral("Connection refused"));
            if (call == Answer::pause)
                std::rethrow_exception(outcomeOf(Answer::pause));
            // A run of one passes, so the layer can fall back to single operations after the
            // refusal: three changes then give the sizes 3, 1, 1, 1.
            if (call == Answer::refuse && operations.size() > 1)
                throw client::BackendError(404, QStringLiteral("not_found"),
                                           QStringLiteral("Unknown procedure"));
            std::vector<std::exception_ptr> outcomes;
            // Gives one outcome per operation, in the order of the run. An error for one does not
            // stop those after it: with q2 paused, q3 is still carried out and recorded.
            for (const Json &operation : operations) {
                const auto it = script.find(operation.value("quote", ""));
                const Answer answer = it == script.end() ? otherwise : it->second;
                if (answer == Answer::ok)
                    received.push_back(operation);
                outcomes.push_back(outcomeOf(answer));
            }
            if (call == Answer::stall) {
                // Carried out, but the answer never comes.
                const std::shared_ptr<bool> release = released;
                // The operations are already recorded here, and the outcomes are dropped. Unlike
                // the single sender, a release only shortens the wait: the call ends in a network
                // error either way. Only the copied pointer is used after the wait, since the call
                // may outlive its test.
                for (int i = 0; i < 250 && !*release; ++i)
                    co_await QCoro::sleepFor(20ms);
                throw client::NetworkError(QStringLiteral("Connection closed"));
            }
            co_return outcomes;
        };
    }
};

// The smallest operation the cases need: the fake service chooses its answer by "quote", and "op"
// matters for how a duplicate is judged.
Json op(const char *name, const char *quote)
{
    return Json{{"op", name}, {"quote", quote}};
}

class OfflineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")));
        restart();
    }

    /** A new process on the same store. */
    void restart()
    {
        // Does not call init(), so the new object starts with an empty queue even when the store
        // holds changes. The new object is built before the assignment destroys the old one.
        m_offline = std::make_unique<Offline>(*m_store);
        // Short enough to cut off both the read that takes 1 s and the stalled call of 5 s, while
        // answers that come at once pass easily.
        m_offline->setTimeLimits(200ms, 200ms);
        m_offline->setSender(m_service.sender());
        // The counter is not reset by a restart, so a case compares it with an earlier value or
        // relies on the zero it starts from.
        QObject::connect(m_offline.get(), &Offline::changed, [this] { ++m_notifications; });
    }

    void waitIdle()
    {
        // Runs the event loop, which the coroutines need to get on. It serves where sending was
        // started by enqueue(), init() or a read and there is no task to wait for.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_offline->busy(); }, 5000));
    }

    std::vector<std::string> receivedQuotes() const
    {
        std::vector<std::string> quotes;
        for (const Json &operation : m_service.received)
            quotes.push_back(operation["quote"]);
        return quotes;
    }

    // The order of these members matters: they are destroyed from last to first, so the Offline
    // goes before the fake service its sender points to and before the store it was built on.
    QTemporaryDir m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    FakeBatchService m_service;
    std::unique_ptr<Offline> m_offline;
    int m_notifications = 0;
};

TEST_F(OfflineTest, CacheStoresJsonUnderItsKey)
{
    EXPECT_EQ(m_offline->get(QStringLiteral("quote.q1")), std::nullopt);
    const Json row = {{"id", "q1"}, {"z", 1}, {"a", Json::array({1.5, "x"})}};
    m_offline->put(QStringLiteral("quote.q1"), row);
    EXPECT_EQ(m_offline->get(QStringLiteral("quote.q1")), row);
    // Cached entries are kept as JSON text under the prefix "mv.c.", apart from the outbox and the
    // failed list in the same store.
    EXPECT_EQ(m_store->value(QStringLiteral("mv.c.quote.q1")), QString::fromStdString(row.dump()));
    m_store->setValue(QStringLiteral("mv.c.bad"), QStringLiteral("{not json"));
    // Text that does not parse reads as a missing entry instead of throwing, so a damaged cache
    // costs no more than a new fetch.
    EXPECT_EQ(m_offline->get(QStringLiteral("bad")), std::nullopt);
}

TEST_F(OfflineTest, NetworkErrorTest)
{
    // A NetworkError counts by its type, whatever its text. Other exceptions are judged by their
    // text, where upper and lower case matter, and a BackendError is an answer from the service
    // even with status 500.
    EXPECT_TRUE(Offline::isNetworkError(client::NetworkError(QStringLiteral("whatever"))));
    EXPECT_TRUE(Offline::isNetworkError(std::runtime_error("SocketException: reset")));
    EXPECT_FALSE(Offline::isNetworkError(
        client::BackendError(500, QStringLiteral("internal"), QStringLiteral("Internal error"))));
    EXPECT_FALSE(Offline::isNetworkError(std::runtime_error("socketexception")));
}

TEST_F(OfflineTest, ReadSwitchesOnlineAndFallsBackOnNetworkFailure)
{
    struct Case
    {
        const char *name;
        std::function<QCoro::Task<Json>()> fetch;
        std::optional<Json> cached;
        // The state expected after the read, not the one before it.
        bool online;
        std::optional<Json> answer; // nullopt: the read fails
        // Looked at only when the read fails: whether the error that comes out is a network error.
        bool networkFailure;
    };
    const std::vector<Case> cases = {
        {"success",
         []() -> QCoro::Task<Json> {
             co_return Json{{"v", 1}};
         },
         Json{{"v", 0}}, true, Json{{"v", 1}}, false},
        {"network with cache",
         []() -> QCoro::Task<Json> {
             throw client::NetworkError(QStringLiteral("down"));
             // Never reached, but it makes the lambda a coroutine. Without it the exception would
             // leave the call itself instead of the returned task.
             co_return Json();
         },
         Json{{"v", 0}}, false, Json{{"v", 0}}, false},
        {"network without cache",
         []() -> QCoro::Task<Json> {
             throw client::NetworkError(QStringLiteral("down"));
             co_return Json();
         },
         std::nullopt, false, std::nullopt, true},
        {"time-out with cache",
         []() -> QCoro::Task<Json> {
             // Longer than the 200 ms limit, so the cached 0 is the answer and the late 9 is not
             // used.
             co_await QCoro::sleepFor(1s);
             co_return Json{{"v", 9}};
         },
         Json{{"v", 0}}, false, Json{{"v", 0}}, false},
        {"refusal passes",
         []() -> QCoro::Task<Json> {
             // A refusal shows that the service is there, so the layer stays online and the error
             // goes to the caller although a cached value exists.
             throw client::BackendError(403, QStringLiteral("42501"), QStringLiteral("no"));
             co_return Json();
         },
         Json{{"v", 0}}, true, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object starts online, so a case that ended offline does not affect the next.
        restart();
        auto task = m_offline->read<Json>(c.fetch, [&] { return c.cached; });
        if (c.answer) {
            EXPECT_EQ(test::waitFor(std::move(task)), *c.answer);
        } else {
            try {
                test::waitFor(std::move(task));
                ADD_FAILURE() << "read did not fail";
            } catch (const std::exception &error) {
                EXPECT_EQ(Offline::isNetworkError(error), c.networkFailure);
            }
        }
        EXPECT_EQ(m_offline->online(), c.online);
    }
}

TEST_F(OfflineTest, ReadThatSucceedsWhileOfflineSwitchesOnlineAndSends)
{
    m_service.otherwise = Answer::network;
    m_offline->enqueue(op("update_quote", "q1"));
    waitIdle();
    ASSERT_FALSE(m_offline->online());
    m_service.otherwise = Answer::ok;
    const int before = m_notifications;
    // No case code calls sync() after this: the successful read alone has to switch the layer
    // online and start sending the waiting change.
    test::waitFor(m_offline->read<Json>([]() -> QCoro::Task<Json> { co_return Json::array(); },
                                        [] { return std::optional<Json>(); }));
    EXPECT_TRUE(m_offline->online());
    EXPECT_GT(m_notifications, before);
    waitIdle();
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q1"}));
}

TEST_F(OfflineTest, OfflineWithNothingWaitingTheProbeSaysWhenTheServiceAnswersAgain)
{
    // Offline through a read that could not reach the service; nothing waits to be sent.
    (void)test::waitFor(m_offline->read<Json>(
        []() -> QCoro::Task<Json> {
            // A cached value is given below, so the read succeeds and going offline is its only
            // effect.
            throw client::NetworkError(QStringLiteral("down"));
            co_return Json();
        },
        [] { return std::optional<Json>(Json::array()); }));
    ASSERT_FALSE(m_offline->online());
    const struct
    {
        const char *name;
        std::function<void()> answer;
        bool online;
    } cases[] = {
        {"still unreachable", [] { throw client::NetworkError(QStringLiteral("down")); }, false},
        {"a refusal is an answer",
         [] { throw client::BackendError(401, QStringLiteral("not_authenticated"), QStringLiteral("no")); },
         true},
    };
    // The order of the cases matters: the first leaves the layer offline, which the second needs,
    // since a probe asks nothing once online.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int probes = 0;
        m_offline->setProbe([&probes, &c]() -> QCoro::Task<void> {
            ++probes;
            c.answer();
            co_return;
        });
        const int before = m_notifications;
        test::waitFor(m_offline->probe());
        EXPECT_EQ(probes, 1);
        EXPECT_EQ(m_offline->online(), c.online);
        // A probe that fails leaves the state as it was and tells nobody; one that is answered,
        // even by a refusal, has to notify.
        EXPECT_EQ(m_notifications > before, c.online) << "the pages hear that the connection is back";
    }
    // Online, nothing is asked.
    int probes = 0;
    m_offline->setProbe([&probes]() -> QCoro::Task<void> {
        ++probes;
        co_return;
    });
    test::waitFor(m_offline->probe());
    EXPECT_EQ(probes, 0);
    // The probe refers to the local counter, so it is taken out before the counter goes.
    m_offline->setProbe({});
}

TEST_F(OfflineTest, OutboxSurvivesRestartInOrder)
{
    m_service.otherwise = Answer::network;
    for (const char *quote : {"q1", "q2", "q3"})
        m_offline->enqueue(op("update_quote", quote));
    waitIdle();
    EXPECT_EQ(m_offline->pendingCount(), 3);
    // Changes are found by the quote they name.
    EXPECT_TRUE(m_offline->hasPending(QStringLiteral("q2")));
    EXPECT_FALSE(m_offline->hasPending(QStringLiteral("q4")));

    restart();
    EXPECT_EQ(m_offline->pendingCount(), 0);
    m_service.otherwise = Answer::ok;
    // init() starts sending when it finds a sender. Without one the three loaded changes stay put
    // and can be counted first.
    m_offline->setSender({});
    m_offline->init();
    EXPECT_EQ(m_offline->pendingCount(), 3);
    m_offline->setSender(m_service.sender());
    test::waitFor(m_offline->sync());
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q1", "q2", "q3"}));
    EXPECT_EQ(m_offline->pendingCount(), 0);
    // The prefix has no final dot here, so any key that begins with "mv.outbox" would be found.
    EXPECT_TRUE(m_store->entries(QStringLiteral("mv.outbox")).empty());
}

TEST_F(OfflineTest, OutcomesOfTheSecondOfThreeOperations)
{
    struct Case
    {
        const char *name;
        Answer second;
        std::vector<std::string> received;
        int pending;
        int failed;
        bool online;
    };
    const std::vector<Case> cases = {
        {"refused for good: dropped to the failed list, the third goes on",
         Answer::refuse,
         {"q1", "q3"},
         0,
         1,
         true},
        {"network: second and third stay, offline", Answer::network, {"q1"}, 2, 0, false},
        {"time-out: second and third stay, offline", Answer::stall, {"q1"}, 2, 0, false},
        {"server pause: second and third stay, still online", Answer::pause, {"q1"}, 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The Offline works on the store replaced next, so it has to go first.
        m_offline.reset();
        m_store = KeyValueStore::open(
            m_dir.filePath(QString::fromLatin1(c.name).left(12) + QStringLiteral(".sqlite")));
        m_service = FakeBatchService();
        m_service.script["q2"] = c.second;
        restart();
        // Keeps the first enqueue() from sending, so that all three changes wait when sync()
        // begins and one run meets q2 between the others.
        m_offline->setSender({});
        for (const char *quote : {"q1", "q2", "q3"})
            m_offline->enqueue(op("update_quote", quote));
        m_offline->setSender(m_service.sender());
        test::waitFor(m_offline->sync());
        // A change that has to wait also holds back those behind it, so q3 is not sent past q2. A
        // refused q2 is out of the way, and q3 follows.
        EXPECT_EQ(receivedQuotes(), c.received);
        EXPECT_EQ(m_offline->pendingCount(), c.pending);
        ASSERT_EQ(int(m_offline->failed().size()), c.failed);
        EXPECT_EQ(m_offline->online(), c.online);
        EXPECT_FALSE(m_offline->busy());
        if (c.failed) {
            const Json entry = m_offline->failed().front();
            EXPECT_EQ(entry["operation"], op("update_quote", "q2"));
            EXPECT_EQ(entry["status"], 403);
            EXPECT_EQ(entry["code"], "42501");
            // The failed list outlives the process until the user dismisses it.
            restart();
            m_offline->init();
            ASSERT_EQ(m_offline->failed().size(), 1u);
            EXPECT_EQ(m_offline->failed().front()["operation"], op("update_quote", "q2"));
            // Has to remove the entry from the store as well as from memory, which the second
            // restart shows.
            m_offline->dismissFailed(0);
            restart();
            m_offline->init();
            EXPECT_TRUE(m_offline->failed().empty());
        }
    }
}

TEST_F(OfflineTest, ExistingQuoteCountsAsCreated)
{
    // As when an earlier attempt was carried out but its answer was lost: the quote exists, so the
    // creation is settled without a failed entry. The fake records no duplicates, which leaves q2
    // alone in the received list.
    m_service.script["q1"] = Answer::duplicate;
    m_offline->setSender({});
    m_offline->enqueue(op("create_quote", "q1"));
    m_offline->enqueue(op("update_quote", "q2"));
    m_offline->setSender(m_service.sender());
    test::waitFor(m_offline->sync());
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_TRUE(m_offline->failed().empty());
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q2"}));
}

TEST_F(OfflineTest, DuplicateOfAnotherOperationIsARefusal)
{
    m_service.script["q1"] = Answer::duplicate;
    m_offline->enqueue(op("update_quote", "q1"));
    // The same answer to an update does not show that the change was made, so it leaves the outbox
    // for the failed list.
    waitIdle();
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_EQ(m_offline->failed().size(), 1u);
}

TEST_F(OfflineTest, SyncIsSingleFlightAndKeepsOrder)
{
    m_service.script["q1"] = Answer::stall;
    // The stalled call must still be waiting when the case releases it, so the limit for sending
    // is raised above the 5 s it can last.
    m_offline->setTimeLimits(200ms, 20s);
    m_offline->enqueue(op("update_quote", "q1"));
    // Sending has begun by the time enqueue() returns.
    EXPECT_TRUE(m_offline->busy());
    // Names q1 and so meets the stall script too, but the release is set by then and the call goes
    // straight through.
    m_offline->enqueue(op("item_values", "q1"));
    m_offline->enqueue(op("update_quote", "q2"));
    // A second run while the first waits sends nothing.
    test::waitFor(m_offline->sync());
    EXPECT_TRUE(m_service.received.empty());
    *m_service.released = true;
    // The run that was already under way also takes the two changes added behind the first; no
    // further sync() is called.
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_offline->pendingCount() == 0; }, 15000));
    ASSERT_EQ(m_service.received.size(), 3u);
    EXPECT_EQ(m_service.received[0], op("update_quote", "q1"));
    EXPECT_EQ(m_service.received[1], op("item_values", "q1"));
    EXPECT_EQ(m_service.received[2], op("update_quote", "q2"));
}

TEST_F(OfflineTest, NotificationsAndQuietCases)
{
    // An empty outbox: nothing sent, not busy, nobody told.
    test::waitFor(m_offline->sync());
    EXPECT_FALSE(m_offline->busy());
    EXPECT_EQ(m_notifications, 0);
    // A successful read while online changes nothing.
    test::waitFor(m_offline->read<Json>([]() -> QCoro::Task<Json> { co_return Json(1); },
                                        [] { return std::optional<Json>(); }));
    EXPECT_EQ(m_notifications, 0);
    // The layer passes on an operation name it has no special rule for, and the service decides.
    m_offline->enqueue(op("unknown_op", "q9"));
    waitIdle();
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_GE(m_notifications, 2); // appended, removed
}

TEST_F(OfflineTest, UnreadableStoredChangeIsKeptAsFailed)
{
    m_store->setValue(
        QStringLiteral("mv.failed.000000000001"),
        QString::fromStdString(Json{{"operation", op("update_quote", "q0")}, {"error", "refused"}}.dump()));
    // Cut-off JSON at the head of the outbox. It must not block the readable change behind it.
    m_store->setValue(QStringLiteral("mv.outbox.000000000001"), QStringLiteral("[1,2"));
    m_store->setValue(QStringLiteral("mv.outbox.000000000002"), op("update_quote", "q1").dump().c_str());
    m_offline->init();
    waitIdle();
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q1"}));
    // Kept after the failed change already stored, which stays as it was.
    ASSERT_EQ(m_offline->failed().size(), 2u);
    EXPECT_EQ(m_offline->failed()[0]["operation"], op("update_quote", "q0"));
    // What cannot be parsed is kept as its raw text in a string, so nothing of the change is lost.
    EXPECT_EQ(m_offline->failed()[1]["operation"], "[1,2");
    // New entries keep counting after the stored ones.
    m_offline->setSender({});
    m_offline->enqueue(op("update_quote", "q2"));
    // Entries 1 and 2 have left the outbox by now, yet counting goes on from the highest number
    // that init() loaded instead of starting over.
    EXPECT_EQ(m_store->entries(QStringLiteral("mv.outbox.")).back().first,
              QStringLiteral("mv.outbox.000000000003"));
    restart();
    m_offline->setSender({});
    m_offline->init();
    // Still two: the unreadable entry was moved in the store itself, so another start does not
    // list it again.
    EXPECT_EQ(m_offline->failed().size(), 2u);
}

TEST_F(OfflineTest, TheOutboxGoesInRunsOfTheBatchLimitEachSettledInOneCommit)
{
    m_offline->setSender({});
    const std::vector<const char *> quotes{"q1", "q2", "q3", "q4", "q5", "q6", "q7"};
    for (const char *quote : quotes)
        m_offline->enqueue(op("update_quote", quote));
    int commits = 0;
    // Set after the changes were queued, so the commits of enqueue() are not counted.
    m_store->setCommitHook([&commits] { ++commits; });
    m_offline->setBatchSender(m_service.batchSender(), 3);
    test::waitFor(m_offline->sync());
    // The hook refers to the local counter and must not outlast it.
    m_store->setCommitHook({});
    // Seven changes with a limit of 3 go as 3, 3 and 1. Each run is taken from the outbox in one
    // commit, which makes three commits and not seven.
    EXPECT_EQ(m_service.calls, (std::vector<size_t>{3, 3, 1}));
    EXPECT_EQ(receivedQuotes(), std::vector<std::string>(quotes.begin(), quotes.end()));
    EXPECT_EQ(commits, 3);
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_TRUE(m_store->entries(QStringLiteral("mv.outbox")).empty());
}

TEST_F(OfflineTest, OutcomesWithinOneRun)
{
    struct Case
    {
        const char *name;
        // Answer to the whole call, while the next field is the outcome of q2 alone within a call
        // that went through.
        Answer call;
        Answer second;
        const char *secondOp;
        // What the service carried out in the first sync. This can include a change that still
        // waits in the outbox.
        std::vector<std::string> received;
        std::vector<size_t> calls;
        int pending;
        int failed;
        bool online;
    };
    const std::vector<Case> cases = {
        {"the second refused: listed as failed alone, the others sent",
         Answer::ok,
         Answer::refuse,
         "update_quote",
         {"q1", "q3"},
         {3},
         0,
         1,
         true},
        {"an existing quote counts as created",
         Answer::ok,
         Answer::duplicate,
         "create_quote",
         {"q1", "q3"},
         {3},
         0,
         0,
         true},
        {"a pause for the second: it and the third wait, the first is sent",
         Answer::ok,
         Answer::pause,
         "update_quote",
         {"q1", "q3"},
         {3},
         2,
         0,
         true},
        {"no network for the call: the whole run waits, offline",
         Answer::network,
         Answer::ok,
         "update_quote",
         {},
         {3},
         3,
         0,
         false},
        {"a pause for the call: the whole run waits, online",
         Answer::pause,
         Answer::ok,
         "update_quote",
         {},
         {3},
         3,
         0,
         true},
        {"the call refused: the run goes one by one",
         Answer::refuse,
         Answer::ok,
         "update_quote",
         {"q1", "q2", "q3"},
         {3, 1, 1, 1},
         0,
         0,
         true},
    };
    // In the case with a pause for q2, the fake carries out q1 and q3, but the outbox keeps both
    // q2 and q3: nothing behind a waiting change is settled, so the order holds. The second sync
    // then sends these two, and q3 is carried out again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_offline.reset();
        m_store = KeyValueStore::open(
            m_dir.filePath(QString::fromLatin1(c.name).left(16) + QStringLiteral(".sqlite")));
        m_service = FakeBatchService();
        m_service.call = c.call;
        m_service.script["q2"] = c.second;
        restart();
        // restart() has set the single sender; without it the three changes gather into one run.
        m_offline->setSender({});
        m_offline->enqueue(op("update_quote", "q1"));
        m_offline->enqueue(op(c.secondOp, "q2"));
        m_offline->enqueue(op("update_quote", "q3"));
        m_offline->setBatchSender(m_service.batchSender());
        test::waitFor(m_offline->sync());
        EXPECT_EQ(receivedQuotes(), c.received);
        EXPECT_EQ(m_service.calls, c.calls);
        EXPECT_EQ(m_offline->pendingCount(), c.pending);
        // Memory and store have to agree, or a restart would bring back settled changes or lose
        // waiting ones.
        EXPECT_EQ(m_store->entries(QStringLiteral("mv.outbox.")).size(), size_t(c.pending));
        ASSERT_EQ(int(m_offline->failed().size()), c.failed);
        EXPECT_EQ(m_offline->online(), c.online);
        EXPECT_FALSE(m_offline->busy());
        if (c.failed) {
            EXPECT_EQ(m_offline->failed().front()["operation"], op("update_quote", "q2"));
            EXPECT_EQ(m_offline->failed().front()["code"], "42501");
        }
        if (c.pending) {
            // What waited goes in order once the service takes it.
            m_service.call = Answer::ok;
            m_service.script.clear();
            // Cleared so that the checks below see the second sync alone: as many operations as
            // were waiting, with q3 last.
            m_service.received.clear();
            test::waitFor(m_offline->sync());
            EXPECT_EQ(m_offline->pendingCount(), 0);
            EXPECT_EQ(receivedQuotes().back(), "q3");
            EXPECT_EQ(int(receivedQuotes().size()), c.pending);
        }
    }
}

TEST_F(OfflineTest, ARunWhoseAnswerIsLostIsSentAgainWhole)
{
    m_offline->setSender({});
    for (const char *quote : {"q1", "q2", "q3"})
        m_offline->enqueue(op("update_quote", quote));
    // The service carries out all three, but the answer does not come within the 200 ms limit, so
    // the layer cannot tell what was done and keeps the whole run.
    m_service.call = Answer::stall;
    m_offline->setBatchSender(m_service.batchSender());
    test::waitFor(m_offline->sync());
    EXPECT_FALSE(m_offline->online());
    EXPECT_EQ(m_offline->pendingCount(), 3);
    m_service.call = Answer::ok;
    // An explicit sync() tries again even while the layer is offline.
    test::waitFor(m_offline->sync());
    // Each change is carried out twice. A run without an answer is repeated rather than dropped,
    // so the service has to bear repeated operations.
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q1", "q2", "q3", "q1", "q2", "q3"}));
    EXPECT_EQ(m_offline->pendingCount(), 0);
    EXPECT_TRUE(m_offline->failed().empty());
}

TEST_F(OfflineTest, AStoreFailureBeforeTheRunsCommitKeepsTheWholeRunForTheNextStart)
{
    m_offline->setSender({});
    m_service.script["q2"] = Answer::refuse;
    for (const char *quote : {"q1", "q2", "q3"})
        m_offline->enqueue(op("update_quote", quote));
    // Set after the changes were queued, since their own commits would fail as well. The first
    // commit it meets is the one that settles the run.
    m_store->setCommitHook([] { throw KeyValueStoreError("disk gone"); });
    m_offline->setBatchSender(m_service.batchSender());
    EXPECT_THROW(test::waitFor(m_offline->sync()), KeyValueStoreError);
    m_store->setCommitHook({});
    EXPECT_FALSE(m_offline->busy());
    // Memory changes only after the commit: the refused q2 is not in the failed list yet, and q1
    // and q3 still count as waiting though the service has them.
    EXPECT_EQ(m_offline->pendingCount(), 3);
    EXPECT_TRUE(m_offline->failed().empty());

    restart();
    // Set before init(), which starts sending what it loads.
    m_offline->setBatchSender(m_service.batchSender());
    m_offline->init();
    waitIdle();
    // The whole run went again, so q1 and q3 arrive twice. The refusal of q2 was met twice but is
    // listed once, because the first one was never stored.
    EXPECT_EQ(receivedQuotes(), (std::vector<std::string>{"q1", "q3", "q1", "q3"}));
    EXPECT_EQ(m_offline->pendingCount(), 0);
    ASSERT_EQ(m_offline->failed().size(), 1u);
    EXPECT_EQ(m_offline->failed().front()["operation"], op("update_quote", "q2"));
}

} // namespace
} // namespace mirovel::data
