// The dashboard of a large company made ready: its figures and its quote list read the way the page
// reads them (Repo::dashboard, one call to dashboard_figures, then Repo::quotes, of which it shows the
// first 8), for a company of 10,000 quotes, 2,000 orders and 5,000 customers. Two runs: the embedded
// service (in-process, on a SQLite file, as the app runs by default) and mirovel-server on
// PostgreSQL over loopback HTTP, through the app's own client. PostgreSQL is the database named by
// MIROVEL_BENCH_DB, else a private server started here (and stopped at the end). Each iteration
// is one dashboard shown, from nothing in memory; the rows are written straight into the store.

#include "../tests/support/wait_for.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/in_process_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "loopback_server.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace mirovel;

constexpr int kQuotes = 10'000;
constexpr int kOrders = 2'000;
constexpr int kCustomers = 5'000;

/** The company's rows, written many to a statement. */
void seed(backend::Store &store, const QString &companyId)
{
    const std::string company = companyId.toStdString();
    static const char *quoteStatuses[] = {"draft",     "sent",     "viewed", "accepted",
                                          "converted", "rejected", "expired"};
    static const char *orderStatuses[] = {"new",   "cutting",    "welding", "glazing",
                                          "ready", "installing", "done"};
    QList<Json> customers;
    for (int i = 0; i < kCustomers; ++i)
        customers.append(
            Json{{"company_id", company}, {"name", "Klient " + std::to_string(i)}, {"city", "Tiranë"}});
    store.transaction([&] {
        backend::insertRows(store, QStringLiteral("customers"), customers);
        return Json();
    });
    const Json someCustomer =
        backend::selectRow(store, QStringLiteral("customers"), QStringLiteral("company_id = ?"), {companyId})
            ->at("id");
    QList<Json> quotes;
    for (int i = 0; i < kQuotes; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "2026-%05d", i + 1);
        quotes.append(Json{{"id", data::Repo::newId().toStdString()},
                           {"company_id", company},
                           {"number", number},
                           {"customer_id", someCustomer},
                           {"status", quoteStatuses[i % 7]},
                           {"total", 1000.0 + (i % 97) * 12.35}});
    }
    QList<Json> orders;
    for (int i = 0; i < kOrders; ++i)
        orders.append(Json{{"company_id", company},
                           {"number", "P-" + std::to_string(i + 1)},
                           {"status", orderStatuses[i % 7]}});
    store.transaction([&] {
        for (qsizetype from = 0; from < quotes.size(); from += 500)
            backend::insertRows(store, QStringLiteral("quotes"), quotes.mid(from, 500));
        for (qsizetype from = 0; from < orders.size(); from += 500)
            backend::insertRows(store, QStringLiteral("orders"), orders.mid(from, 500));
        return Json();
    });
}

/** The app's side: a signed-in owner's client, offline store and Repo of the company. */
struct App
{
    QTemporaryDir dir;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;

    /** Signs up the owner and creates the company; its id. */
    QString open(client::Transport &transport)
    {
        client = std::make_unique<client::Client>(transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        test::waitFor(client->signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
        const Json id = test::waitFor(
            client->rpc(QStringLiteral("create_company"),
                        Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
        const QString companyId = QString::fromStdString(id.get<std::string>());
        repo = std::make_unique<data::Repo>(*client, *offline, companyId);
        return companyId;
    }

    /** One dashboard: the figures, then the list; checks what the page would show. */
    void show()
    {
        const QMap<QString, double> figures = test::waitFor(repo->dashboard());
        const std::vector<data::QuoteRow> quotes = test::waitFor(repo->quotes());
        if (figures.value(QStringLiteral("customers")) != kCustomers || quotes.size() < 8)
            throw std::runtime_error("the dashboard is not what was written");
        benchmark::DoNotOptimize(quotes.data());
    }
};

void BM_DashboardEmbedded(benchmark::State &state)
{
    QTemporaryDir dir;
    backend::Settings settings = backend::Settings::forTests();
    settings.autoconfirm = true;
    settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("mirovel.db"));
    settings.mailDropDir = dir.filePath(QStringLiteral("mail"));
    client::InProcessTransport transport(settings);
    App app;
    const QString companyId = app.open(transport);
    test::waitFor(transport.onServiceThread([companyId](backend::Service &service) {
        seed(service.store(), companyId);
        return Json();
    }));
    app.show(); // a first read, as a user who opened the app before
    for (auto _ : state)
        app.show();
}
BENCHMARK(BM_DashboardEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_DashboardServerPostgres(benchmark::State &state)
{
    bench::LoopbackServer server;
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    client::HttpTransport transport(server.url(), QString());
    App app;
    const QString companyId = app.open(transport);
    {
        std::unique_ptr<backend::Store> store = backend::Store::open(server.database());
        seed(*store, companyId);
        // As a database that has held its rows for a while: without the planner's figures a read
        // planned for this company takes it for a small one and sorts its every quote for a page.
        store->exec(QStringLiteral("VACUUM ANALYZE"));
    }
    app.show();
    for (auto _ : state)
        app.show();
}
BENCHMARK(BM_DashboardServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
