#include "backend/crypto.h"
#include "backend/service.h"
#include "backend/store.h"
#include "realtime_client.h"
#include "server/service_pool.h"
#include "server_fixture.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>
#include <atomic>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace mirovel;
using namespace mirovel::test;

namespace {

constexpr int serviceThreads = 3;

/** The server with several service threads on one database: a SQLite file (PostgreSQL in the
 *  PostgreSQL run), so threads really share the data. */
class ServicePoolTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = backend::Settings::forTests(m_dir.path()).db;
        start([&](server::ServerSettings &settings) {
            settings.service.db = m_db;
            settings.workers = serviceThreads;
            adjust(settings);
        });
    }

    /** Lets a suite change the settings further before the server starts. */
    virtual void adjust(server::ServerSettings &) {}

    QString m_db; // the server's store
};

/** Another connection of the store holding one row in a write (on a SQLite file the write turn
 *  itself) until released or for `limitMs` at most, so every change of it waits that long. */
class RowHolder
{
public:
    RowHolder(const QString &db, const QString &table, const QString &id, int limitMs)
        : m_thread(QThread::create([this, db, table, id, limitMs] {
              const std::unique_ptr<backend::Store> store = backend::Store::open(db);
              store->transaction([&] {
                  store->exec(QStringLiteral("UPDATE %1 SET city = ? WHERE id = ?").arg(table),
                              {QStringLiteral("Vlorë"), id});
                  m_holding = true;
                  for (int waited = 0; waited < limitMs && !m_release; waited += 10)
                      QThread::msleep(10);
              });
              m_holding = false;
          }))
    {
        m_thread->start();
    }
    ~RowHolder()
    {
        release();
        m_thread->wait();
    }

    /** True once the row is held (within 5 s). */
    bool held()
    {
        return QTest::qWaitFor([&] { return m_holding.load(); }, 5000);
    }
    bool holding() const { return m_holding; }
    void release() { m_release = true; }
    /** Waits until the row is let go. */
    void waitReleased() { m_thread->wait(); }

private:
    std::atomic<bool> m_holding = false;
    std::atomic<bool> m_release = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace

TEST_F(ServicePoolTest, ANotificationReachesEverySubscriptionOnceWhicheverThreadWroteIt)
{
    RawHttpClient http(port());
    QString ownerId;
    const QString owner = signUp(http, QStringLiteral("owner@pool.test"), &ownerId);
    const RawResponse company = http.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();

    // Sockets are handed to the threads in turn, so these subscriptions sit on different threads.
    std::vector<std::unique_ptr<RealtimeClient>> subscribers;
    for (int i = 0; i < serviceThreads; ++i) {
        subscribers.push_back(std::make_unique<RealtimeClient>(port()));
        subscribers.back()->join(ownerId, owner);
        ASSERT_EQ(subscribers.back()->waitFor("reply")["payload"]["status"], "ok");
    }

    for (const char *email : {"ben@pool.test", "ada@pool.test"}) {
        signUp(http, QString::fromLatin1(email));
        const RawResponse invited = http.exchange(
            request("POST", "/rest/v1/rpc/invite_member",
                    Json{{"p_company", bodyOf(company)}, {"p_email", email}, {"p_role", "sales"}}, owner));
        ASSERT_EQ(invited.status, 200) << invited.body.toStdString();
    }
    // One more joins as the sign-up of an invited address confirms it: the threads that hash
    // passwords write that one.
    const RawResponse invited = http.exchange(request(
        "POST", "/rest/v1/rpc/invite_member",
        Json{{"p_company", bodyOf(company)}, {"p_email", "cleo@pool.test"}, {"p_role", "sales"}}, owner));
    ASSERT_EQ(invited.status, 200) << invited.body.toStdString();
    signUp(http, QStringLiteral("cleo@pool.test"));

    for (const auto &subscriber : subscribers) {
        ASSERT_TRUE(subscriber->waitFor("postgres_changes", 3).is_object())
            << "an insert did not reach a subscription";
    }
    QTest::qWait(300);
    for (const auto &subscriber : subscribers) {
        int deliveries = 0;
        for (const Json &frame : subscriber->frames)
            deliveries += frame.is_object() && frame["event"] == "postgres_changes";
        EXPECT_EQ(deliveries, 3) << "delivered more than once to one subscription";
    }
}

TEST_F(ServicePoolTest, WritesSentAtOnceAreAllStored)
{
    RawHttpClient http(port());
    const QString owner = signUp(http, QStringLiteral("owner@pool.test"));
    const RawResponse company = http.exchange(
        request("POST", "/rest/v1/rpc/create_company",
                Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();

    // Every connection has its request in hand before any answer is read, so the threads write at once.
    constexpr int writers = 24;
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < writers; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(port()));
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        clients.back()->send(request("POST", "/rest/v1/rpc/create_quote_with_id",
                                     Json{{"p_id", id},
                                          {"p_company", bodyOf(company)},
                                          {"p_customer", nullptr},
                                          {"p_title", "Dritare " + std::to_string(i)}},
                                     owner));
    }
    for (const auto &client : clients) {
        const std::optional<RawResponse> answer = client->next();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 200) << answer->body.toStdString();
    }

    const RawResponse quotes =
        http.exchange(request("GET", "/rest/v1/quotes?select=id,number", Json(), owner));
    ASSERT_EQ(quotes.status, 200);
    const Json rows = bodyOf(quotes);
    ASSERT_EQ(rows.size(), size_t(writers));
    std::set<std::string> numbers;
    for (const Json &row : rows)
        numbers.insert(row["number"].get<std::string>());
    EXPECT_EQ(numbers.size(), size_t(writers)) << "two quotes got the same number";
}

TEST_F(ServicePoolTest, OneCallersSlowRequestsLeaveThreadsForEveryoneElse)
{
    RawHttpClient http(port());
    const QString attacker = signUp(http, QStringLiteral("attacker@pool.test"));
    const QString neighbour = signUp(http, QStringLiteral("neighbour@pool.test"));
    const RawResponse company =
        http.exchange(request("POST", "/rest/v1/rpc/create_company",
                              Json{{"p_name", "Sulm"}, {"p_city", "Fier"}, {"p_phone", nullptr}}, attacker));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();
    const QString companyId = QString::fromStdString(bodyOf(company).get<std::string>());

    // The attacker's company row is held for up to 8 s, so each of the attacker's changes of it waits.
    RowHolder holder(m_db, QStringLiteral("companies"), companyId, 8000);
    ASSERT_TRUE(holder.held());

    // More waiting changes than there are service threads; before, each took one.
    std::vector<std::unique_ptr<RawHttpClient>> changes;
    for (int i = 0; i < serviceThreads + 1; ++i) {
        changes.push_back(std::make_unique<RawHttpClient>(port()));
        changes.back()->send(request("PATCH", "/rest/v1/companies?id=eq." + companyId.toUtf8(),
                                     Json{{"phone", "06" + std::to_string(i)}}, attacker));
    }
    QTest::qWait(200); // the changes are with the service

    RawHttpClient other(port());
    other.send(request("GET", "/rest/v1/profiles?select=id", Json(), neighbour));
    const std::optional<RawResponse> read = other.next(false, 5000);
    EXPECT_TRUE(holder.holding()) << "the read waited for the attacker's changes";
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, 200) << read->body.toStdString();

    holder.release();
    holder.waitReleased();
    for (const auto &change : changes) {
        const std::optional<RawResponse> changed = change->next();
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(changed->status, 204) << changed->body.toStdString();
    }
}

namespace {

constexpr int limit = 20;

/** The pool with a low request limit. */
class ServicePoolLimitTest : public ServicePoolTest
{
protected:
    void adjust(server::ServerSettings &settings) override { settings.userRequestsPerMinute = limit; }

    static QByteArray read(const QString &token)
    {
        return request("GET", "/rest/v1/profiles?select=id", Json(), token);
    }

    /** The status of a read handed straight to the service of the thread with that index. */
    int readOnThread(int index, const QString &token)
    {
        int status = 0;
        m_server->pool().runOn(index, [&](backend::Service &service) {
            backend::Request request;
            request.method = "GET";
            request.path = QStringLiteral("/rest/v1/profiles");
            request.query = {{QStringLiteral("select"), QStringLiteral("id")}};
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
            status = service.handle(request).status;
        });
        return status;
    }
};

} // namespace

TEST_F(ServicePoolLimitTest, TheServiceThreadsCountAUsersRequestsTogether)
{
    RawHttpClient http(port());
    const QString ana = signUp(http, QStringLiteral("ana@pool.test"));
    const QString ben = signUp(http, QStringLiteral("ben@pool.test"));
    for (int i = 0; i < limit; ++i)
        EXPECT_EQ(readOnThread(i % serviceThreads, ana), 200);
    expectErrorShape(http.exchange(read(ana)), 429, "rate_limit");
    for (int i = 0; i < serviceThreads; ++i) {
        EXPECT_EQ(readOnThread(i, ana), 429);
        EXPECT_EQ(readOnThread(i, ben), 200);
    }
}

TEST_F(ServicePoolLimitTest, RequestsArrivingTogetherAreCountedExactly)
{
    RawHttpClient http(port());
    const QString ana = signUp(http, QStringLiteral("ana@pool.test"));
    constexpr int connections = 8;
    constexpr int perConnection = 5;
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int c = 0; c < connections; ++c) {
        clients.push_back(std::make_unique<RawHttpClient>(port()));
        ASSERT_TRUE(clients.back()->connected());
    }
    // Every request is on the wire before any answer is read, so the threads take them at once.
    for (const auto &client : clients)
        for (int i = 0; i < perConnection; ++i)
            client->send(read(ana));
    QMap<int, int> statuses;
    for (const auto &client : clients)
        for (int i = 0; i < perConnection; ++i)
            ++statuses[client->next().value_or(RawResponse{}).status];
    EXPECT_EQ(statuses.value(200), limit);
    EXPECT_EQ(statuses.value(429), connections * perConnection - limit);
}

TEST_F(ServicePoolTest, SignInsWaitingForAHashingSlotHoldNoThreadOfTheDataRequests)
{
    RawHttpClient http(port());
    const QString owner = signUp(http, QStringLiteral("owner@pool.test"));
    // Every hashing slot is taken, as by hashes under way.
    std::vector<std::unique_ptr<backend::crypto::PasswordHashSlot>> held;
    for (int i = 0; i < backend::crypto::kPasswordHashesAtOnce; ++i)
        held.push_back(std::make_unique<backend::crypto::PasswordHashSlot>());
    // More sign-ins than there are service threads; before, each held one while it waited.
    std::vector<std::unique_ptr<RawHttpClient>> signIns;
    for (int i = 0; i < serviceThreads + 1; ++i) {
        signIns.push_back(std::make_unique<RawHttpClient>(port()));
        signIns.back()->send(request("POST", "/auth/v1/token?grant_type=password",
                                     Json{{"email", "owner@pool.test"}, {"password", "password-123"}}));
    }
    QTest::qWait(100); // the sign-ins are with the service

    const RawResponse read = http.exchange(request("GET", "/rest/v1/profiles?select=id", Json(), owner));
    EXPECT_EQ(read.status, 200) << "a read waited behind the sign-ins";
    for (const auto &signIn : signIns)
        EXPECT_FALSE(signIn->next(false, 0)) << "a sign-in was answered before the read";

    // They give up after their wait, with a hint when to come back.
    for (const auto &signIn : signIns) {
        const RawResponse busy = signIn->next().value_or(RawResponse{});
        expectErrorShape(busy, 503, "unavailable");
        EXPECT_EQ(busy.headers.value("retry-after"), "1");
    }
    held.clear();
    EXPECT_EQ(signIns.front()
                  ->exchange(request("POST", "/auth/v1/token?grant_type=password",
                                     Json{{"email", "owner@pool.test"}, {"password", "password-123"}}))
                  .status,
              200);
}

namespace {

/** Answers by status and code of `perConnection` requests sent on each of `connections` connections
 *  before any answer is read, so that the service threads take them at once. */
QMap<QString, int> sentTogether(quint16 port, int connections, int perConnection, const QByteArray &request)
{
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int c = 0; c < connections; ++c) {
        clients.push_back(std::make_unique<RawHttpClient>(port));
        EXPECT_TRUE(clients.back()->connected());
    }
    for (const auto &client : clients)
        for (int i = 0; i < perConnection; ++i)
            client->send(request);
    QMap<QString, int> answers;
    for (const auto &client : clients) {
        for (int i = 0; i < perConnection; ++i) {
            const RawResponse response = client->next().value_or(RawResponse{});
            const Json body = bodyOf(response);
            ++answers[QString::number(response.status) + QLatin1Char(' ') +
                      QString::fromStdString(body.is_object() ? body.value("code", "") : "")];
        }
    }
    return answers;
}

} // namespace

TEST_F(ServicePoolTest, AuthRequestsArrivingTogetherFromOneAddressPassTheLimitExactly)
{
    const QMap<QString, int> answers = sentTogether(port(), 8, 15, request("GET", "/auth/v1/user", Json()));
    EXPECT_EQ(answers.value(QStringLiteral("401 not_authenticated")), 60);
    EXPECT_EQ(answers.value(QStringLiteral("429 over_request_rate_limit")), 60);
}

TEST_F(ServicePoolTest, WrongPasswordsArrivingTogetherGetNoMoreChecksThanTheLimit)
{
    RawHttpClient http(port());
    signUp(http, QStringLiteral("ana@pool.test"));
    const QMap<QString, int> answers =
        sentTogether(port(), 6, 5,
                     request("POST", "/auth/v1/token?grant_type=password",
                             Json{{"email", "ana@pool.test"}, {"password", "wrong-password"}}));
    // Ten are checked and the others refused. On a busy machine a request may not get a hashing slot
    // in time: it answers 503 without a check and gives its place back to a later one, so never more
    // than ten checks are made.
    const int checked = answers.value(QStringLiteral("400 invalid_credentials"));
    EXPECT_LE(checked, 10);
    EXPECT_GE(checked, 1);
    EXPECT_EQ(checked + answers.value(QStringLiteral("503 unavailable")) +
                  answers.value(QStringLiteral("429 over_sign_in_rate_limit")),
              30);
    if (answers.value(QStringLiteral("503 unavailable")) == 0) {
        EXPECT_EQ(checked, 10);
    }
}

namespace {

/** A mail server on loopback that takes one connection and says nothing until released. */
class SilentMailServer
{
public:
    SilentMailServer()
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            p.set_value(server.serverPort());
            if (!server.waitForNewConnection(30000))
                return;
            std::unique_ptr<QTcpSocket> connection(server.nextPendingConnection());
            m_contacted = true;
            m_released.get_future().wait();
        });
        m_port = ready.get();
    }
    ~SilentMailServer()
    {
        release();
        m_thread.join();
    }

    quint16 port() const { return m_port; }
    bool contacted() const { return m_contacted; }
    /** Closes the connection: the service's mail fails at once. */
    void release()
    {
        if (!m_releasedOnce.exchange(true))
            m_released.set_value();
    }

private:
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_contacted = false;
    std::promise<void> m_released;
    std::atomic<bool> m_releasedOnce = false;
};

/** The pool mailing through a mail server that does not answer. */
class ServicePoolMailTest : public ServicePoolTest
{
protected:
    void adjust(server::ServerSettings &settings) override
    {
        settings.service.mailTransport = QStringLiteral("smtp");
        settings.service.smtpHost = QStringLiteral("127.0.0.1");
        settings.service.smtpPort = m_mailServer.port();
        settings.service.smtpTls = QStringLiteral("none");
    }

    SilentMailServer m_mailServer;
};

} // namespace

TEST_F(ServicePoolMailTest, TheRecoveryAnswerDoesNotWaitForTheMail)
{
    RawHttpClient http(port());
    signUp(http, QStringLiteral("ana@pool.test"));
    http.send(request("POST", "/auth/v1/recover", Json{{"email", "ana@pool.test"}}));
    // The mail server has not said a word, yet the answer is there: it went out before the mail.
    const std::optional<RawResponse> answer = http.next(false, 5000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(bodyOf(*answer), Json::object());
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_mailServer.contacted(); }, 5000));
    m_mailServer.release();
}

namespace {

/** The pool with four threads, on which one company's members and another company work at once. */
class CompanyShareTest : public ServicePoolTest
{
protected:
    void adjust(server::ServerSettings &settings) override { settings.workers = 4; }

    /** A company of `members` members (the owner first) who signed up here; their tokens. */
    std::vector<QString> companyOfMembers(RawHttpClient &http, const std::string &name, int members,
                                          std::string *companyId)
    {
        std::vector<QString> tokens{signUp(http, QString::fromStdString(name + "0@share.test"))};
        const RawResponse company = http.exchange(request(
            "POST", "/rest/v1/rpc/create_company",
            Json{{"p_name", "Dritare " + name}, {"p_city", "Fier"}, {"p_phone", nullptr}}, tokens.front()));
        EXPECT_EQ(company.status, 200) << company.body.toStdString();
        *companyId = bodyOf(company).get<std::string>();
        for (int m = 1; m < members; ++m) {
            const std::string email = name + std::to_string(m) + "@share.test";
            tokens.push_back(signUp(http, QString::fromStdString(email)));
            const RawResponse invited = http.exchange(request(
                "POST", "/rest/v1/rpc/invite_member",
                Json{{"p_company", *companyId}, {"p_email", email}, {"p_role", "sales"}}, tokens.front()));
            EXPECT_EQ(invited.status, 200) << invited.body.toStdString();
        }
        return tokens;
    }
};

} // namespace

TEST_F(CompanyShareTest, OneCompanysWideSearchesLeaveThreadsForAnotherCompany)
{
    RawHttpClient http(port());
    std::string wideId;
    const std::vector<QString> members = companyOfMembers(http, "wide", 8, &wideId);
    // 1,000 customers with notes at their 20,000-character bound.
    for (int chunk = 0; chunk < 2; ++chunk) {
        Json rows = Json::array();
        for (int i = 0; i < 500; ++i)
            rows.push_back(Json{{"company_id", wideId},
                                {"name", "Wide " + std::to_string(chunk * 500 + i)},
                                {"notes", std::string(20000, 'a')}});
        ASSERT_EQ(http.exchange(request("POST", "/rest/v1/customers", rows, members.front())).status, 201);
    }
    std::string neighbourId;
    const QString neighbour = companyOfMembers(http, "neighbour", 1, &neighbourId).front();
    ASSERT_EQ(http.exchange(request("POST", "/rest/v1/customers",
                                    Json{{"company_id", neighbourId}, {"name", "Arta"}}, neighbour))
                  .status,
              201);
    const Json customers =
        bodyOf(http.exchange(request("GET", "/rest/v1/customers?select=id", Json(), neighbour)));
    ASSERT_EQ(customers.size(), 1u);
    const QByteArray customerId = QByteArray::fromStdString(customers[0]["id"].get<std::string>());

    // Every member sends two of the widest searches taken: 20 terms of 200 characters, each scanning
    // every note to its end. Before, they took every thread for seconds.
    QByteArray terms;
    for (int t = 0; t < 20; ++t)
        terms += (t ? "," : "") + QByteArray("notes.ilike.%25") + QByteArray(197, 'a') +
                 QByteArray::number(t % 10) + "%25";
    const QByteArray search = "/rest/v1/customers?select=id&or=(" + terms + ")";
    std::vector<std::unique_ptr<RawHttpClient>> attack;
    for (const QString &member : members) {
        for (int i = 0; i < 2; ++i) {
            attack.push_back(std::make_unique<RawHttpClient>(port()));
            attack.back()->send(request("GET", search, Json(), member));
        }
    }
    QTest::qWait(300); // the searches are with the service

    // The other company reads its customers every 100 ms and changes one every third time; each
    // answer comes within a second.
    RawHttpClient other(port());
    for (int i = 0; i < 9; ++i) {
        const bool write = i % 3 == 2;
        SCOPED_TRACE(write ? "a write" : "a read");
        QElapsedTimer took;
        took.start();
        other.send(write ? request("PATCH", "/rest/v1/customers?id=eq." + customerId,
                                   Json{{"city", "Durrës " + std::to_string(i)}}, neighbour)
                         : request("GET", "/rest/v1/customers?select=id,name,city", Json(), neighbour));
        const std::optional<RawResponse> answer = other.next(false, 15000);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, write ? 204 : 200) << answer->body.toStdString();
        EXPECT_LT(took.elapsed(), 1000) << "the other company waited for the searches";
        QTest::qWait(100);
    }
    // The searches were still under way meanwhile: they held their company's share, not every thread.
    int answered = 0;
    for (const auto &client : attack)
        answered += client->next(false, 0).has_value();
    EXPECT_LT(answered, int(attack.size()));
}

TEST_F(CompanyShareTest, ARequestWhoseTimeRunsOutWhileItWaitsItsTurnIsNotServed)
{
    RawHttpClient http(port());
    std::string companyId;
    const std::vector<QString> members = companyOfMembers(http, "held", 3, &companyId);
    ASSERT_EQ(http.exchange(request("POST", "/rest/v1/customers",
                                    Json{{"company_id", companyId}, {"name", "Besa"}}, members.front()))
                  .status,
              201);
    const Json customers =
        bodyOf(http.exchange(request("GET", "/rest/v1/customers?select=id", Json(), members.front())));
    ASSERT_EQ(customers.size(), 1u);
    const QString customerId = QString::fromStdString(customers[0]["id"].get<std::string>());
    std::string otherId;
    const QString other = companyOfMembers(http, "free", 1, &otherId).front();
    // Every request has a second.
    for (int i = 0; i < m_server->pool().size(); ++i)
        m_server->pool().runOn(i, [](backend::Service &service) {
            service.setRequestTimeLimit(std::chrono::milliseconds(1000));
        });

    // The customer's row is held for 2.5 s, so the changes of it by two members wait that long: the
    // company's share of the threads.
    RowHolder holder(m_db, QStringLiteral("customers"), customerId, 2500);
    ASSERT_TRUE(holder.held());
    std::vector<std::unique_ptr<RawHttpClient>> changes;
    for (int m = 0; m < 2; ++m) {
        changes.push_back(std::make_unique<RawHttpClient>(port()));
        changes.back()->send(request("PATCH", "/rest/v1/customers?id=eq." + customerId.toUtf8(),
                                     Json{{"phone", "06" + std::to_string(m)}}, members[size_t(m)]));
    }
    QTest::qWait(200); // the changes are with the service

    // The third member's read waits for the company's turn; another company's is served at once.
    RawHttpClient third(port());
    third.send(request("GET", "/rest/v1/quotes?select=id", Json(), members[2]));
    RawHttpClient neighbour(port());
    neighbour.send(request("GET", "/rest/v1/quotes?select=id", Json(), other));
    const std::optional<RawResponse> served = neighbour.next(false, 2000);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->status, 200) << served->body.toStdString();
    EXPECT_FALSE(third.next(false, 0).has_value()) << "the read did not wait for its company's turn";

    // Its time ran out in the line: it is answered as cut, never served late as if in time.
    const std::optional<RawResponse> late = third.next(false, 10000);
    ASSERT_TRUE(late.has_value());
    expectErrorShape(*late, 503, "unavailable");
    EXPECT_EQ(bodyOf(*late)["message"], "query took too long");
    holder.waitReleased();
    for (const auto &change : changes)
        EXPECT_TRUE(change->next().has_value());
}
