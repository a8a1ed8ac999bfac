#include "server_fixture.h"
#include "realtime_client.h"

#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <set>
#include <vector>

using namespace mirovel;
using namespace mirovel::server::testing;

namespace {

constexpr int serviceThreads = 3;

/** The server with several service threads on one database: a SQLite file (PostgreSQL in the
 *  PostgreSQL run), so threads really share the data. */
class ServicePoolTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        start([&](server::ServerSettings &settings) {
            if (settings.service.db.startsWith(QLatin1String("sqlite:")))
                settings.service.db = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("team.db"));
            settings.workers = serviceThreads;
        });
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ServicePoolTest, ANotificationReachesEverySubscriptionOnceWhicheverThreadWroteIt)
{
    RawHttpClient http(port());
    QString ownerId;
    const QString owner = signUp(http, QStringLiteral("owner@pool.test"), &ownerId);
    const RawResponse company = http.exchange(request(
        "POST", "/rest/v1/rpc/create_company", Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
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
        const RawResponse invited = http.exchange(request(
            "POST", "/rest/v1/rpc/invite_member",
            Json{{"p_company", bodyOf(company)}, {"p_email", email}, {"p_role", "sales"}}, owner));
        ASSERT_EQ(invited.status, 200) << invited.body.toStdString();
    }

    for (const auto &subscriber : subscribers) {
        ASSERT_TRUE(subscriber->waitFor("postgres_changes", 2).is_object()) << "an insert did not reach a subscription";
    }
    QTest::qWait(300);
    for (const auto &subscriber : subscribers) {
        int deliveries = 0;
        for (const Json &frame : subscriber->frames)
            deliveries += frame.is_object() && frame["event"] == "postgres_changes";
        EXPECT_EQ(deliveries, 2) << "delivered more than once to one subscription";
    }
}

TEST_F(ServicePoolTest, WritesSentAtOnceAreAllStored)
{
    RawHttpClient http(port());
    const QString owner = signUp(http, QStringLiteral("owner@pool.test"));
    const RawResponse company = http.exchange(request(
        "POST", "/rest/v1/rpc/create_company", Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}, owner));
    ASSERT_EQ(company.status, 200) << company.body.toStdString();

    // Every connection has its request in hand before any answer is read, so the threads write at once.
    constexpr int writers = 24;
    std::vector<std::unique_ptr<RawHttpClient>> clients;
    for (int i = 0; i < writers; ++i) {
        clients.push_back(std::make_unique<RawHttpClient>(port()));
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        clients.back()->send(request("POST", "/rest/v1/rpc/create_quote_with_id",
                                     Json{{"p_id", id}, {"p_company", bodyOf(company)}, {"p_customer", nullptr},
                                          {"p_title", "Dritare " + std::to_string(i)}},
                                     owner));
    }
    for (const auto &client : clients) {
        const std::optional<RawResponse> answer = client->next();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 200) << answer->body.toStdString();
    }

    const RawResponse quotes = http.exchange(request("GET", "/rest/v1/quotes?select=id,number", Json(), owner));
    ASSERT_EQ(quotes.status, 200);
    const Json rows = bodyOf(quotes);
    ASSERT_EQ(rows.size(), size_t(writers));
    std::set<std::string> numbers;
    for (const Json &row : rows)
        numbers.insert(row["number"].get<std::string>());
    EXPECT_EQ(numbers.size(), size_t(writers)) << "two quotes got the same number";
}
