/*
 * Gives a case a signed-in client, a company on the service and a Repo with its Offline. Calls run
 * from `repo` through `client` and `faulty` to `transport`, while cached copies and the outbox go
 * through `offline` into `store`. SetUp() ends with restart(), which a case may call again to drop
 * what Offline and Repo hold in memory but keep the store. Calling offline->init() is left to the
 * case.
 */
#pragma once

// A Repo on the real in-process service (in-memory store), behind the client's test
// transport so a case can cut the connection, stall or refuse calls, with Offline on a
// temporary key-value store. The user "ana" owns one company.

#include "../support/wait_for.h"
#include "backend/settings.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace mirovel::data::test {

using namespace std::chrono_literals;

class RepoFixture : public ::testing::Test
{
protected:
    RepoFixture()
        : transport(backend::Settings::forTests()), faulty(transport), client(faulty, nullptr, [] {
              client::ClientOptions options;
              options.retryPauses = {1ms};
              return options;
          }())
    {}

    void SetUp() override
    {
        store = KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        mirovel::test::waitFor(
            client.signUp(QStringLiteral("ana@example.com"), QStringLiteral("secret-pass-1")));
        if (!client.session())
            mirovel::test::waitFor(client.signInWithPassword(QStringLiteral("ana@example.com"),
                                                             QStringLiteral("secret-pass-1")));
        const Json id = mirovel::test::waitFor(
            client.rpc(QStringLiteral("create_company"),
                       Json{{"p_name", "Dritare Sh.p.k."}, {"p_city", "Prishtinë"}, {"p_phone", nullptr}}));
        companyId = QString::fromStdString(id.get<std::string>());
        restart();
    }

    /** A new process: a new Offline and Repo on the same key-value store. */
    void restart()
    {
        // Repo goes first, since it works on the Offline that is replaced next. Short limits set
        // by a case are lost here and have to be set again.
        repo.reset();
        offline = std::make_unique<Offline>(*store);
        offline->setTimeLimits(10s, 10s);
        repo = std::make_unique<Repo>(client, *offline, companyId);
    }

    void waitSent()
    {
        // Refused operations leave the outbox too, so an empty one does not mean that the service
        // accepted them; callers check failed() for that.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return offline->pendingCount() == 0 && !offline->busy(); }, 15000));
    }

    /** Rows straight from the service, bypassing Repo. */
    Json serviceRows(const QString &table, const QString &column, const QString &value,
                     const QString &order = {})
    {
        // `client::` still names the namespace, because lookup before `::` skips the data member
        // of that name. The query passes through `faulty`, so it needs the connection on.
        client::Query query = client.from(table);
        query.eq(column, value.toStdString());
        if (!order.isEmpty())
            query.order(order, true);
        return mirovel::test::waitFor(query.get());
    }

    // With itemId left at nullopt the input adds a position; set it to change an existing one.
    Repo::ItemInput window(const QString &quoteId, const QString &name, double price, int qty = 1)
    {
        return Repo::ItemInput{
            .design = engine::Design::single(1200, 1400),
            .meta = ItemMeta{QStringLiteral("sys1"), QStringLiteral("g1"), {}, {}, QStringLiteral("window")},
            .name = name,
            .qty = qty,
            .quoteId = quoteId,
            .unitPrice = price,
            .itemId = std::nullopt,
            .manual = false,
            .notes = std::nullopt,
            .unitCost = std::nullopt,
            .extras = {},
            .bom = Json::array()};
    }

    QString customer(const QString &name, const QString &city = QStringLiteral("Prizren"))
    {
        return mirovel::test::waitFor(
                   repo->saveCustomer(Json{{"name", name.toStdString()}, {"city", city.toStdString()}}))
            .id;
    }

    // Members are destroyed in reverse order: Repo before Offline, both before the store, and the
    // directory holding its file last. Construction relies on the order too, as `faulty` wraps
    // `transport` and `client` uses `faulty`.
    QTemporaryDir dir;
    client::InProcessTransport transport;
    client::TestTransport faulty;
    client::Client client;
    std::unique_ptr<KeyValueStore> store;
    std::unique_ptr<Offline> offline;
    std::unique_ptr<Repo> repo;
    QString companyId;
};

} // namespace mirovel::data::test
