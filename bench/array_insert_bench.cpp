// Array inserts on one parent, sent as the app sends them (Repo::insertAll, in runs of 1,000 rows):
// payments of one invoice, whose paid sum and status the service recounts, and expenses of one
// production order, whose linked expenses the store keeps. Each iteration writes onto a new invoice
// or order, so every figure is of a parent that gets exactly that many rows. On the embedded service
// (in process, a SQLite file) and over mirovel-server on PostgreSQL over loopback HTTP
// (MIROVEL_BENCH_DB, else a private server started here).
// Run by hand: build/bin/array_insert_bench

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/in_process_transport.h"
#include "loopback_server.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

using namespace mirovel;

namespace {

/** A signed-in owner of one company behind the app's client, and the store under it for the parents. */
class Company
{
public:
    virtual ~Company() = default;
    /** Why the company cannot be used; empty when it can. */
    QString error;

    /** A new parent row of the company (an open invoice or a production order); its id. */
    QString parent(const QString &table)
    {
        const std::string id = data::Repo::newId().toStdString();
        Json row{{"id", id}, {"company_id", companyId.toStdString()}, {"number", "B-" + id.substr(0, 8)}};
        if (table == QLatin1String("invoices")) {
            row["status"] = "open";
            row["issue_date"] = "2026-03-07";
            row["total"] = 1e6;
            row["paid"] = 0;
        } else {
            row["status"] = "new";
        }
        inStore([&](backend::Store &store) { return backend::insertRow(store, table, row); });
        return QString::fromStdString(id);
    }

    data::Repo &repo() { return *m_repo; }

protected:
    /** Runs set-up work on the store, where the service's own connections would. */
    virtual Json inStore(const std::function<Json(backend::Store &)> &work) = 0;

    void open(client::Transport &transport)
    {
        m_client = std::make_unique<client::Client>(transport, nullptr);
        test::waitFor(m_client->signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
        companyId = QString::fromStdString(
            test::waitFor(
                m_client->rpc(QStringLiteral("create_company"),
                              Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}))
                .get<std::string>());
        m_keys = data::KeyValueStore::open(m_dir.filePath(QStringLiteral("store.sqlite")));
        m_offline = std::make_unique<data::Offline>(*m_keys);
        m_repo = std::make_unique<data::Repo>(*m_client, *m_offline, companyId);
    }

    QTemporaryDir m_dir;
    QString companyId;

private:
    std::unique_ptr<client::Client> m_client;
    std::unique_ptr<data::KeyValueStore> m_keys;
    std::unique_ptr<data::Offline> m_offline;
    std::unique_ptr<data::Repo> m_repo;
};

/** The embedded service on a SQLite file, as the app runs by default. */
class SqliteCompany : public Company
{
public:
    SqliteCompany()
    {
        backend::Settings settings = backend::Settings::forTests();
        settings.autoconfirm = true;
        settings.db = QStringLiteral("sqlite:") + m_dir.filePath(QStringLiteral("mirovel.db"));
        m_transport = std::make_unique<client::InProcessTransport>(settings);
        open(*m_transport);
    }

protected:
    Json inStore(const std::function<Json(backend::Store &)> &work) override
    {
        return test::waitFor(m_transport->onServiceThread(
            [&work](backend::Service &service) { return work(service.store()); }));
    }

private:
    std::unique_ptr<client::InProcessTransport> m_transport;
};

/** mirovel-server on PostgreSQL over loopback HTTP. */
class PostgresCompany : public Company
{
public:
    PostgresCompany()
    {
        if (!m_server.error().isEmpty()) {
            error = m_server.error();
            return;
        }
        m_transport = std::make_unique<client::HttpTransport>(m_server.url(), QString());
        open(*m_transport);
        m_store = backend::Store::open(m_server.database());
    }

protected:
    Json inStore(const std::function<Json(backend::Store &)> &work) override { return work(*m_store); }

private:
    bench::LoopbackServer m_server;
    std::unique_ptr<client::HttpTransport> m_transport;
    std::unique_ptr<backend::Store> m_store;
};

/** The company of one store, made once for every benchmark that uses it; gone with the application. */
template <typename C> C &company()
{
    static std::unique_ptr<C> made;
    if (!made) {
        made = std::make_unique<C>();
        qAddPostRoutine([] { made.reset(); });
    }
    return *made;
}

Json payments(const QString &invoiceId, int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"invoice_id", invoiceId.toStdString()},
                            {"amount", i % 10 == 9 ? 7.5 : 12.25},
                            {"method", "bank"},
                            {"kind", i % 10 == 9 ? "refund" : "payment"},
                            {"paid_at", "2026-03-07"}});
    return rows;
}

Json expenses(const QString &orderId, int count)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(Json{{"category", "materials"},
                            {"amount", 12.345 + i % 300},
                            {"spent_at", "2026-03-07"},
                            {"order_id", orderId.toStdString()}});
    return rows;
}

/** Per iteration: a new parent, then its rows in one call of the app's Repo. */
void insertOnOneParent(benchmark::State &state, Company &company, const QString &parentTable,
                       const QString &table, Json (*rowsOf)(const QString &, int))
{
    if (!company.error.isEmpty()) {
        state.SkipWithError(qPrintable(company.error));
        return;
    }
    // Before timing, the statements prepared on each of the service's connections (a server thread
    // has its own), as on a server that has been running.
    for (int warm = 0; warm < 32; ++warm)
        test::waitFor(company.repo().insertAll(table, rowsOf(company.parent(parentTable), 10)));
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Json rows = rowsOf(company.parent(parentTable), count);
        state.ResumeTiming();
        test::waitFor(company.repo().insertAll(table, std::move(rows)));
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PaymentsOfOneInvoiceSqlite(benchmark::State &state)
{
    insertOnOneParent(state, company<SqliteCompany>(), QStringLiteral("invoices"), QStringLiteral("payments"),
                      payments);
}
BENCHMARK(BM_PaymentsOfOneInvoiceSqlite)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaymentsOfOneInvoicePostgres(benchmark::State &state)
{
    insertOnOneParent(state, company<PostgresCompany>(), QStringLiteral("invoices"),
                      QStringLiteral("payments"), payments);
}
BENCHMARK(BM_PaymentsOfOneInvoicePostgres)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ExpensesOfOneOrderSqlite(benchmark::State &state)
{
    insertOnOneParent(state, company<SqliteCompany>(), QStringLiteral("orders"), QStringLiteral("expenses"),
                      expenses);
}
BENCHMARK(BM_ExpensesOfOneOrderSqlite)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpensesOfOneOrderPostgres(benchmark::State &state)
{
    insertOnOneParent(state, company<PostgresCompany>(), QStringLiteral("orders"), QStringLiteral("expenses"),
                      expenses);
}
BENCHMARK(BM_ExpensesOfOneOrderPostgres)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
