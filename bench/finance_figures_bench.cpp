// The finance page's money figures counted by the service over every row, for a company with 10k and
// 100k rows in each of payments, invoices (2 % of them open, most of those overdue), expenses, costed
// quote positions and consumption moves (orders a tenth of that), in a store that also holds 1,000
// small companies:
// - finance_summary (This year) and job_profits to the answer through the router: in process on a
//   SQLite file, and over mirovel-server on PostgreSQL over loopback HTTP (MIROVEL_BENCH_DB, else a
//   private server started here), the reply read by the app's client;
// - each tab from that answer to its first frame (laid out and painted at 1440 × 900): Summary and
//   Profit per job on the answers above, Expenses on its list of the newest 1,000.
// Run by hand, each store in a process of its own: build/bin/finance_figures_bench
// --benchmark_filter=Sqlite, then --benchmark_filter=Postgres. Behind the SQLite companies' service
// and their 220,000 rows in the same process, the PostgreSQL figures took about twice the time, most of
// it the client's allocations while reading the replies.

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "client/test_transport.h"
#include "embedded_company.h"
#include "features/finance/finance_page.h"
#include "loopback_server.h"
#include "run_scope.h"
#include "shared/m_table.h"
#include "small_companies.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using namespace mirovel;
using namespace mirovel::backend;

namespace {

const Json kSummaryPeriod{{"p_from", "2026-01-01"}, {"p_to", "2027-01-01"}, {"p_today", "2026-06-15"}};

std::string uuid(int kind, int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, i);
    return text;
}

/** Fills the company with `rows` rows in each money table, on any store. */
void seed(Store &db, const std::string &company, int rows)
{
    // Keys of their own per company size: MIROVEL_BENCH_DB may hold both companies.
    const auto key = [rows](int kind, int i) { return uuid(rows * 10 + kind, i); };
    const int orders = rows / 10;
    const int articles = 10;
    const QDate first(2025, 1, 1);
    const auto day = [&](int i) { return first.addDays(i % 700).toString(Qt::ISODate).toStdString(); };
    db.transaction([&] {
        QList<Json> batch;
        // In slices, as the app writes them: one statement of 100k rows is past PostgreSQL's 65,535
        // parameters.
        const auto flush = [&](const char *table) {
            for (qsizetype from = 0; from < batch.size(); from += 1000)
                insertRows(db, QString::fromLatin1(table), batch.mid(from, 1000));
            batch.clear();
        };
        for (int a = 0; a < articles; ++a)
            batch.append(Json{{"id", key(1, a)},
                              {"company_id", company},
                              {"code", "A" + std::to_string(a)},
                              {"name", "Profil"},
                              {"kind", "profile"},
                              {"unit", "m"}});
        flush("articles");
        for (int a = 0; a < articles; ++a)
            batch.append(Json{{"article_id", key(1, a)}, {"company_id", company}, {"cost_price", 2.5 + a}});
        flush("article_costs");
        for (int o = 0; o < orders; ++o)
            batch.append(Json{{"id", key(2, o)},
                              {"company_id", company},
                              {"subtotal", 1000.0 + o % 900},
                              {"discount", 10},
                              {"status", "converted"}});
        flush("quotes");
        for (int o = 0; o < orders; ++o)
            batch.append(Json{{"id", key(3, o)},
                              {"company_id", company},
                              {"quote_id", key(2, o)},
                              {"number", "P-" + std::to_string(o)},
                              {"status", "new"}});
        flush("orders");
        // A quote's positions one after the other, as the app writes a quote.
        const int perQuote = rows / orders;
        for (int i = 0; i < rows; ++i)
            batch.append(Json{{"id", key(4, i)},
                              {"company_id", company},
                              {"quote_id", key(2, i / perQuote)},
                              {"kind", "window"},
                              {"design", Json::object()},
                              {"position", "P"},
                              {"qty", 1 + i % 3},
                              {"sort", i % perQuote}});
        flush("quote_items");
        for (int i = 0; i < rows; ++i)
            batch.append(
                Json{{"item_id", key(4, i)}, {"company_id", company}, {"unit_cost", 80.125 + i % 50}});
        flush("quote_item_costs");
        for (int i = 0; i < rows; ++i)
            batch.append(Json{{"company_id", company},
                              {"article_id", key(1, i % articles)},
                              {"order_id", key(3, i / articles)},
                              {"kind", "consume"},
                              {"qty", -1.5}});
        flush("stock_moves");
        for (int i = 0; i < rows; ++i) {
            const double total = 100 + i % 4000;
            batch.append(Json{{"id", key(5, i)},
                              {"company_id", company},
                              {"number", "F-" + std::to_string(i)},
                              {"status", i % 10 == 0 ? "cancelled" : "open"},
                              {"issue_date", day(i)},
                              {"due_date", day(i + 15)},
                              {"total", total},
                              {"paid", i % 50 == 1 ? total / 2 : total}});
        }
        flush("invoices");
        for (int i = 0; i < rows; ++i)
            batch.append(Json{{"company_id", company},
                              {"invoice_id", key(5, i)},
                              {"amount", 50.005 + i % 700},
                              {"method", "bank"},
                              {"kind", i % 20 == 0 ? "refund" : "payment"},
                              {"paid_at", day(i)}});
        flush("payments");
        for (int i = 0; i < rows; ++i) {
            Json expense{{"company_id", company},
                         {"category", "materials"},
                         {"amount", 12.345 + i % 300},
                         {"spent_at", day(i)}};
            expense["order_id"] = i % 3 == 0 ? Json(key(3, i % orders)) : Json(nullptr);
            batch.append(expense);
        }
        flush("expenses");
        return 0;
    });
}

/** A signed-in owner's company of seeded rows whose procedures are answered through the router. */
class Company
{
public:
    virtual ~Company() = default;
    /** Why the company cannot be used; empty when it can. */
    QString error;
    std::string id;
    /** The procedure's answer; throws on a refusal. */
    virtual Json call(const QString &procedure, Json params) = 0;
};

/** The service in process on a SQLite file, called through its router as the app's embedded
 *  transport calls it (the reply's text is the answer, not read back). */
class SqliteCompany : public Company
{
public:
    explicit SqliteCompany(int rows)
    {
        m_service = std::make_unique<Service>(Settings::forTests(m_dir.path()));
        const Json session = post(QStringLiteral("/auth/v1/signup"),
                                  Json{{"email", "bench@mirovel.test"}, {"password", "bench-password"}})
                                 .bodyJson();
        m_token = QString::fromStdString(session["access_token"].get<std::string>());
        id = post(QStringLiteral("/rest/v1/rpc/create_company"),
                  Json{{"p_name", "Bench"}, {"p_city", nullptr}, {"p_phone", nullptr}})
                 .bodyJson()
                 .get<std::string>();
        seed(m_service->store(), id, rows);
        bench::seedSmallCompanies(m_service->store());
    }

    Response post(const QString &path, const Json &body)
    {
        Request request;
        request.method = "POST";
        request.path = path;
        request.body = QByteArray::fromStdString(body.dump());
        if (!m_token.isEmpty())
            request.headers.insert("authorization", "Bearer " + m_token.toUtf8());
        return m_service->handle(request);
    }

    /** The reply's status and size only. */
    qsizetype answer(const QString &procedure, const Json &params)
    {
        const Response reply = post(QStringLiteral("/rest/v1/rpc/") + procedure, params);
        if (reply.status != 200)
            throw std::runtime_error(procedure.toStdString() + " failed: " + reply.body.toStdString());
        return reply.body.size();
    }

    Json call(const QString &procedure, Json params) override
    {
        const Response reply = post(QStringLiteral("/rest/v1/rpc/") + procedure, params);
        if (reply.status != 200)
            throw std::runtime_error(procedure.toStdString() + " failed: " + reply.body.toStdString());
        return reply.bodyJson();
    }

    /** The company's newest 1,000 expenses as the Expenses tab reads them. */
    Json expenses()
    {
        Request request;
        request.method = "GET";
        request.path = QStringLiteral("/rest/v1/expenses");
        request.query = {{QStringLiteral("select"), QStringLiteral("*")},
                         {QStringLiteral("company_id"), QStringLiteral("eq.") + QString::fromStdString(id)},
                         {QStringLiteral("order"), QStringLiteral("spent_at.desc")},
                         {QStringLiteral("limit"), QStringLiteral("1000")}};
        request.headers.insert("authorization", "Bearer " + m_token.toUtf8());
        return m_service->handle(request).bodyJson();
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Service> m_service;
    QString m_token;
};

/** mirovel-server on PostgreSQL over loopback HTTP, called through the app's client. */
class PostgresCompany : public Company
{
public:
    explicit PostgresCompany(int rows)
    {
        if (!m_server.error().isEmpty()) {
            error = m_server.error();
            return;
        }
        m_transport = std::make_unique<client::HttpTransport>(m_server.url(), QString());
        m_client = std::make_unique<client::Client>(*m_transport, nullptr);
        // An owner of its own for each company: MIROVEL_BENCH_DB holds both.
        test::waitFor(m_client->signUp(QStringLiteral("owner-%1@mirovel.test").arg(rows),
                                       QStringLiteral("password-123")));
        id =
            test::waitFor(m_client->rpc(QStringLiteral("create_company"),
                                        Json{{"p_name", "Bench"}, {"p_city", nullptr}, {"p_phone", nullptr}}))
                .get<std::string>();
        std::unique_ptr<Store> store = Store::open(m_server.database());
        seed(*store, id, rows);
        bench::seedSmallCompanies(*store);
        // As a database that has held its rows for a while: the planner's figures made and the pages
        // known to be visible to all (which index-only scans rely on), as autovacuum leaves them.
        store->exec(QStringLiteral("VACUUM ANALYZE"));
    }

    Json call(const QString &procedure, Json params) override
    {
        return test::waitFor(m_client->rpc(procedure, std::move(params)));
    }

private:
    bench::LoopbackServer m_server;
    std::unique_ptr<client::HttpTransport> m_transport;
    std::unique_ptr<client::Client> m_client;
};

/** The company of `rows` rows, seeded once for every benchmark that uses it. Its server and service
 *  end with main's scope (not after the application, when their threads and the private PostgreSQL
 *  are gone). */
template <typename C> C &companyOf(int rows)
{
    auto &made = bench::RunScope::once<std::map<int, std::unique_ptr<C>>>()[rows];
    if (!made)
        made = std::make_unique<C>(rows);
    return *made;
}

/** One call before the timing: the first read of rows just written prunes the row versions the
 *  seeding's kept sums left behind on PostgreSQL (a second for the 100k company), which is the
 *  seeding's cost, not the read's. */
void warmUp(Company &company, const QString &procedure, const Json &params)
{
    company.call(procedure, params);
}

Json summaryParams(const Company &company)
{
    Json params = kSummaryPeriod;
    params["p_company"] = company.id;
    return params;
}

void BM_FinanceSummarySqlite(benchmark::State &state)
{
    SqliteCompany &company = companyOf<SqliteCompany>(int(state.range(0)));
    const Json params = summaryParams(company);
    for (auto _ : state)
        benchmark::DoNotOptimize(company.answer(QStringLiteral("finance_summary"), params));
}
BENCHMARK(BM_FinanceSummarySqlite)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_JobProfitsSqlite(benchmark::State &state)
{
    SqliteCompany &company = companyOf<SqliteCompany>(int(state.range(0)));
    const Json params{{"p_company", company.id}};
    for (auto _ : state)
        benchmark::DoNotOptimize(company.answer(QStringLiteral("job_profits"), params));
}
BENCHMARK(BM_JobProfitsSqlite)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_FinanceSummaryPostgres(benchmark::State &state)
{
    PostgresCompany &company = companyOf<PostgresCompany>(int(state.range(0)));
    if (!company.error.isEmpty()) {
        state.SkipWithError(qPrintable(company.error));
        return;
    }
    const Json params = summaryParams(company);
    warmUp(company, QStringLiteral("finance_summary"), params);
    for (auto _ : state)
        benchmark::DoNotOptimize(company.call(QStringLiteral("finance_summary"), params));
}
BENCHMARK(BM_FinanceSummaryPostgres)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JobProfitsPostgres(benchmark::State &state)
{
    PostgresCompany &company = companyOf<PostgresCompany>(int(state.range(0)));
    if (!company.error.isEmpty()) {
        state.SkipWithError(qPrintable(company.error));
        return;
    }
    const Json params{{"p_company", company.id}};
    warmUp(company, QStringLiteral("job_profits"), params);
    for (auto _ : state)
        benchmark::DoNotOptimize(company.call(QStringLiteral("job_profits"), params));
}
BENCHMARK(BM_JobProfitsPostgres)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

/** An owner's finance page whose service answers the tab's read at once with a given answer: what is
 *  timed is the app's part, from the answer to the tab's first frame. */
struct AnsweredPage
{
    QTemporaryDir dir;
    std::unique_ptr<client::InProcessTransport> service;
    std::unique_ptr<client::TestTransport> transport;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;
    app::Company company;

    AnsweredPage(const QString &path, const Json &answer)
    {
        backend::Settings settings = backend::Settings::forTests();
        settings.autoconfirm = true;
        settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("mirovel.db"));
        service = std::make_unique<client::InProcessTransport>(settings);
        transport = std::make_unique<client::TestTransport>(*service);
        client = std::make_unique<client::Client>(*transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        company = app::Company{bench::signUpOwnerWithCompany(*client), QStringLiteral("Dritare"),
                               engine::roles::Owner};
        repo = std::make_unique<data::Repo>(*client, *offline, company.id);
        transport->answer(path, answer, -1);
    }
};

/** Shows the tab on a new page until `ready` finds its content, then lays out and paints it. */
template <typename Ready>
void firstFrame(benchmark::State &state, const QString &path, const Json &answer,
                features::finance::FinancePage::Tab tab, Ready ready)
{
    AnsweredPage app(path, answer);
    const auto now = [] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); };
    for (auto _ : state) {
        auto *page = new features::finance::FinancePage(*app.repo, app.company, now);
        page->resize(1440, 900);
        page->setTab(tab);
        page->show();
        bench::waitUntil([page, &ready] { return ready(page); });
        bench::paintThenDelete(state, page);
    }
}

bool has(QWidget *page, const char *name)
{
    return page->findChild<QWidget *>(QString::fromLatin1(name)) != nullptr;
}

void BM_SummaryTabFromAnswer(benchmark::State &state)
{
    SqliteCompany &company = companyOf<SqliteCompany>(int(state.range(0)));
    const Json answer = company.call(QStringLiteral("finance_summary"), summaryParams(company));
    state.counters["overdue"] = double(answer["overdue"].size());
    firstFrame(state, QStringLiteral("rpc/finance_summary"), answer,
               features::finance::FinancePage::summaryTab,
               [](QWidget *page) { return has(page, "summaryTiles") && has(page, "summaryChart"); });
}
BENCHMARK(BM_SummaryTabFromAnswer)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProfitTabFromAnswer(benchmark::State &state)
{
    SqliteCompany &company = companyOf<SqliteCompany>(int(state.range(0)));
    const Json answer = company.call(QStringLiteral("job_profits"), Json{{"p_company", company.id}});
    state.counters["jobs"] = double(answer.size());
    firstFrame(state, QStringLiteral("rpc/job_profits"), answer, features::finance::FinancePage::profitTab,
               [rows = int(answer.size())](QWidget *page) {
                   auto *table = page->findChild<shared::MTable *>(QStringLiteral("profitTable"));
                   return table && table->model() && table->model()->rowCount() == rows;
               });
}
BENCHMARK(BM_ProfitTabFromAnswer)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExpensesTabFromAnswer(benchmark::State &state)
{
    SqliteCompany &company = companyOf<SqliteCompany>(int(state.range(0)));
    const Json answer = company.expenses();
    state.counters["rows"] = double(answer.size());
    firstFrame(state, QStringLiteral("rest/v1/expenses"), answer, features::finance::FinancePage::expensesTab,
               [rows = int(answer.size())](QWidget *page) {
                   auto *table = page->findChild<shared::MTable *>(QStringLiteral("expensesTable"));
                   return table && table->model() && table->model()->rowCount() == rows;
               });
}
BENCHMARK(BM_ExpensesTabFromAnswer)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
