// The back office: admin_send_email queueing 500 addresses in the embedded service on a SQLite file
// and on a private PostgreSQL; the mail queue's sender delivering 1,000 mails to a mail server on
// loopback (items per second is the rate); the companies section over 2,000 companies made ready,
// and one keystroke of its search, through the app's client to the embedded service; admin_overview,
// admin_insights and admin_company_detail (a company of 5,000 quotes and one of 50) through the router
// over a grown service (2,000 companies, 20,000 people, 50,000 openings, 5,000 model readings, 30 days
// of activity) on a SQLite file and on PostgreSQL, with a page of the people (the newest, and a
// search's); and the users section (its first page) and the overview (where the page opens) over
// those 20,000 people.

#include "../tests/backend/fake_smtp_server.h"
#include "../tests/support/postgres_cluster.h"
#include "../tests/support/wait_for.h"
#include "backend/back_office_sample.h"
#include "backend/mail.h"
#include "backend/mail_queue.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "features/back_office/back_office_page.h"
#include "features/back_office/back_office_table.h"
#include "run_scope.h"
#include "shared/page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>
#include <stdexcept>

namespace {

using namespace mirovel;

const QString kOperator = QStringLiteral("boss@mirovel.test");

/** The embedded service on a database with the operator signed in; calls go through its router. */
struct OperatorService
{
    std::unique_ptr<backend::Service> service;
    QString token;

    explicit OperatorService(backend::Settings settings)
    {
        settings.autoconfirm = true;
        settings.operators = kOperator;
        service = std::make_unique<backend::Service>(settings);
        const backend::Response session =
            call("POST", QStringLiteral("/auth/v1/signup"),
                 Json{{"email", kOperator.toStdString()}, {"password", "password-123"}});
        token = QString::fromStdString(session.bodyJson().value("access_token", std::string()));
        if (token.isEmpty())
            throw std::runtime_error("the operator could not sign up");
    }

    backend::Response call(const QByteArray &method, const QString &path, const Json &body)
    {
        backend::Request request;
        request.method = method;
        request.path = path;
        request.body = QByteArray::fromStdString(body.dump());
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        return service->handle(request);
    }

    /** One call of 500 new addresses; the day's count is cleared first, so its limit never stops a run. */
    void queue500(int round)
    {
        service->store().exec(QStringLiteral("DELETE FROM rate_counters WHERE key LIKE 'operator-mail:%'"));
        Json emails = Json::array();
        for (int i = 0; i < 500; ++i)
            emails.push_back("r" + std::to_string(round) + "-" + std::to_string(i) + "@x.co");
        const backend::Response reply =
            call("POST", QStringLiteral("/rest/v1/rpc/admin_send_email"),
                 Json{{"p_emails", emails},
                      {"p_subject", "Lajm nga Mirovel"},
                      {"p_body", "Përshëndetje {name},\n\nKemi diçka të re për ju."},
                      {"p_button", "Hyr"},
                      {"p_link", "https://app.mirovel.test/"},
                      {"p_audience", "bench"}});
        if (reply.bodyJson().value("queued", 0) != 500)
            throw std::runtime_error(reply.body.toStdString());
    }
};

void queueRuns(benchmark::State &state, backend::Settings settings)
{
    OperatorService operatorService(std::move(settings));
    int round = 0;
    for (auto _ : state)
        operatorService.queue500(++round);
    state.SetItemsProcessed(state.iterations() * 500);
}

void BM_QueueMailSqliteFile(benchmark::State &state)
{
    QTemporaryDir dir;
    queueRuns(state, backend::Settings::embeddedIn(dir.path()));
}
BENCHMARK(BM_QueueMailSqliteFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_QueueMailPostgres(benchmark::State &state)
{
    test::PostgresCluster *cluster = test::PostgresCluster::shared();
    if (!cluster) {
        state.SkipWithError(qPrintable(test::PostgresCluster::unavailableReason()));
        return;
    }
    backend::Settings settings;
    settings.db = cluster->createDatabase();
    queueRuns(state, settings);
}
BENCHMARK(BM_QueueMailPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** 1,000 queued mails delivered one connection each to a mail server on loopback. */
void BM_SenderToMailServer(benchmark::State &state)
{
    QTemporaryDir dir;
    OperatorService operatorService(backend::Settings::embeddedIn(dir.path()));
    backend::test::FakeSmtpServer server("235 ok", "250 ok", 0);
    backend::SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.security = backend::SmtpAccount::Security::None;
    backend::SmtpMailTransport smtp(account,
                                    backend::MailSender::parse(QStringLiteral("Mirovel <no-reply@x.co>")));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        operatorService.queue500(++round);
        operatorService.queue500(++round);
        state.ResumeTiming();
        int sent = 0;
        while (sent < 1000)
            sent += backend::MailQueue::deliverDue(operatorService.service->store(), smtp, 50,
                                                   std::chrono::seconds(60))
                        .sent;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SenderToMailServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/** 2,000 companies, each with its owner, written straight into the store. */
void seedCompanies(backend::Store &store)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Json> companies;
    for (int i = 0; i < 2000; ++i)
        companies.append(
            Json{{"name", "Dritare " + std::to_string(i)},
                 {"city", i % 3 ? "Tiranë" : "Durrës"},
                 {"created_at", backend::Store::timestampText(now.addSecs(-3600 * i)).toStdString()}});
    store.transaction([&] {
        for (qsizetype from = 0; from < companies.size(); from += 500)
            backend::insertRows(store, QStringLiteral("companies"), companies.mid(from, 500));
    });
}

struct BackOffice
{
    QTemporaryDir dir;
    std::unique_ptr<client::InProcessTransport> transport;
    std::unique_ptr<client::Client> client;

    explicit BackOffice(void (*seed)(backend::Store &) = seedCompanies)
    {
        backend::Settings settings = backend::Settings::embeddedIn(dir.path());
        settings.autoconfirm = true;
        settings.operators = kOperator;
        transport = std::make_unique<client::InProcessTransport>(settings);
        client = std::make_unique<client::Client>(*transport, nullptr);
        test::waitFor(client->signUp(kOperator, QStringLiteral("password-123")));
        test::waitFor(transport->onServiceThread([seed](backend::Service &service) {
            seed(service.store());
            return Json();
        }));
    }

    /** The page on its companies section in `window`, loaded. */
    features::back_office::AdminPage *companies(QWidget &window)
    {
        return open(window, features::back_office::AdminSection::companies);
    }

    features::back_office::AdminPage *open(QWidget &window, features::back_office::AdminSection section)
    {
        window.resize(1440, 900);
        auto *page = new features::back_office::AdminPage(*client, {}, kOperator, {}, &window);
        page->state().section = section;
        page->resize(1440, 900);
        window.show();
        if (!QTest::qWaitFor([page] { return page->loader()->state() == shared::LoaderView::State::loaded; },
                             20000))
            throw std::runtime_error("the page never loaded");
        return page;
    }
};

/** From a new page to the companies section built over the loaded list. */
void BM_CompaniesSectionReady(benchmark::State &state)
{
    BackOffice office;
    for (auto _ : state) {
        QWidget window;
        features::back_office::AdminPage *page = office.companies(window);
        auto *table = page->findChild<features::back_office::AdminTable *>(QStringLiteral("companiesTable"));
        if (!table || table->rowCount() != 2000)
            throw std::runtime_error("the section is not what was written");
    }
}
BENCHMARK(BM_CompaniesSectionReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

/** One keystroke in the search over 2,000 companies, to the list shown again. */
void BM_CompaniesSearchKeystroke(benchmark::State &state)
{
    BackOffice office;
    QWidget window;
    features::back_office::AdminPage *page = office.companies(window);
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("adminSearch"));
    int n = 0;
    for (auto _ : state) {
        // A narrowing keystroke and a widening one in turn.
        search->setText(++n % 2 ? QStringLiteral("dritare 1") : QStringLiteral("dritare"));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CompaniesSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** Deterministic ids, so rows of one kind can name rows of another. */
std::string rowId(int kind, int i)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08d-0000-4000-8000-%012d", kind, i);
    return text;
}

constexpr int kCompanies = 2000;
constexpr int kPeople = 20000;
/** The company with 5,000 quotes (and as many changes in its activity) and one of 50. */
constexpr int kBigCompany = 0;
constexpr int kSmallCompany = 1;

/** The service of a grown country: 2,000 companies with about 50 quotes, 10 orders, 10 invoices each
 *  paid once and 20 customers, 20,000 people (ten to a company), 50,000 openings of the app, 5,000
 *  model readings, 30 days of who was active, and a change in the activity log per quote; one company
 *  has 5,000 quotes. Written straight into the store in batches. */
void seedCountry(backend::Store &store)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto at = [&](qint64 secondsAgo) {
        return backend::Store::timestampText(now.addSecs(-secondsAgo)).toStdString();
    };
    store.transaction([&] {
        QList<Json> batch;
        const auto flush = [&](const char *table) {
            for (qsizetype from = 0; from < batch.size(); from += 1000)
                backend::insertRows(store, QString::fromLatin1(table), batch.mid(from, 1000));
            batch.clear();
        };
        for (int c = 0; c < kCompanies; ++c)
            batch.append(Json{{"id", rowId(10, c)},
                              {"name", "Dritare " + std::to_string(c)},
                              {"city", c % 3 ? "Tiranë" : "Durrës"},
                              {"created_at", at(1800LL * c)}});
        flush("companies");
        for (int u = 0; u < kPeople; ++u)
            batch.append(Json{{"id", rowId(11, u)},
                              {"email", "p" + std::to_string(u) + "@x.co"},
                              {"email_confirmed_at", u % 10 ? Json(at(300LL * u)) : Json()},
                              {"last_sign_in_at", at(200LL * u)},
                              {"created_at", at(300LL * u)}});
        flush("auth_users");
        for (int u = 0; u < kPeople; ++u)
            batch.append(Json{{"id", rowId(11, u)},
                              {"email", "p" + std::to_string(u) + "@x.co"},
                              {"full_name", "Person " + std::to_string(u)},
                              {"last_seen", at(97LL * u)},
                              {"created_at", at(300LL * u)}});
        flush("profiles");
        for (int u = 0; u < kPeople; ++u)
            batch.append(Json{{"company_id", rowId(10, u % kCompanies)},
                              {"user_id", rowId(11, u)},
                              {"role", u < kCompanies ? "owner" : "sales"}});
        flush("memberships");
        int quote = 0;
        for (int c = 0; c < kCompanies; ++c) {
            const int quotes = c == kBigCompany ? 5000 : 50;
            for (int q = 0; q < quotes; ++q, ++quote) {
                batch.append(Json{{"id", rowId(12, quote)},
                                  {"company_id", rowId(10, c)},
                                  {"total", 850.0 + q},
                                  {"created_at", at(600LL * q)}});
                if (batch.size() == 1000)
                    flush("quotes");
            }
        }
        flush("quotes");
        for (int c = 0, q = 0; c < kCompanies; ++c) {
            const int quotes = c == kBigCompany ? 5000 : 50;
            for (int a = 0; a < quotes; ++a)
                batch.append(Json{{"company_id", rowId(10, c)},
                                  {"user_id", rowId(11, c)},
                                  {"email", "p" + std::to_string(c) + "@x.co"},
                                  {"entity", "quote"},
                                  {"action", "created"},
                                  {"entity_id", rowId(12, q + a)},
                                  {"created_at", at(600LL * a)}});
            q += quotes;
            if (batch.size() >= 1000)
                flush("activity_log");
        }
        flush("activity_log");
        for (int c = 0; c < kCompanies; ++c)
            for (int k = 0; k < 20; ++k)
                batch.append(Json{{"id", rowId(13, c * 20 + k)},
                                  {"company_id", rowId(10, c)},
                                  {"name", "Klient " + std::to_string(k)}});
        flush("customers");
        for (int c = 0; c < kCompanies; ++c)
            for (int o = 0; o < 10; ++o)
                batch.append(Json{{"company_id", rowId(10, c)},
                                  {"number", "P-" + std::to_string(o)},
                                  {"customer_id", rowId(13, c * 20 + o)}});
        flush("orders");
        for (int c = 0; c < kCompanies; ++c)
            for (int i = 0; i < 10; ++i)
                batch.append(Json{{"id", rowId(14, c * 10 + i)},
                                  {"company_id", rowId(10, c)},
                                  {"number", "F-" + std::to_string(i)},
                                  {"status", "paid"},
                                  {"issue_date", "2026-11-01"},
                                  {"total", 500.0 + i},
                                  {"paid", 500.0 + i}});
        flush("invoices");
        for (int c = 0; c < kCompanies; ++c)
            for (int i = 0; i < 10; ++i)
                batch.append(Json{{"company_id", rowId(10, c)},
                                  {"invoice_id", rowId(14, c * 10 + i)},
                                  {"amount", 500.0 + i},
                                  {"method", "bank"},
                                  {"kind", "payment"},
                                  {"paid_at", "2026-11-02"}});
        flush("payments");
        const char *agents[] = {"Mirovel",
                                "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120.0 Safari/537.36"};
        for (int o = 0; o < 50000; ++o) {
            const int u = (o * 7) % kPeople;
            batch.append(Json{{"user_id", rowId(11, u)},
                              {"company_id", rowId(10, u % kCompanies)},
                              {"platform", o % 2 ? "web" : "windows"},
                              {"version", "1.0.1"},
                              {"user_agent", agents[o % 2]},
                              {"created_at", at(51LL * o)}});
            if (batch.size() == 1000)
                flush("app_opens");
        }
        flush("app_opens");
        for (int r = 0; r < 5000; ++r) {
            const int u = (r * 13) % kPeople;
            batch.append(Json{{"user_id", rowId(11, u)},
                              {"company_id", rowId(10, u % kCompanies)},
                              {"feature", r % 2 ? "glass" : "sketch"},
                              {"model", "claude-haiku"},
                              {"input_tokens", 2400},
                              {"output_tokens", 610},
                              {"cost_usd", 0.0042},
                              {"ok", true},
                              {"created_at", at(517LL * r)}});
        }
        flush("ai_usage");
        const QDate today = now.date();
        for (int d = 0; d < 30; ++d)
            for (int u = d % 4; u < kPeople; u += 4) {
                batch.append(Json{{"user_id", rowId(11, u)},
                                  {"day", today.addDays(-d).toString(Qt::ISODate).toStdString()}});
                if (batch.size() == 1000)
                    flush("user_days");
            }
        flush("user_days");
    });
}

/** The grown country on a SQLite file (or on the private PostgreSQL), written once per run and kept
 *  for every benchmark that reads it; null (and the benchmark skipped) without PostgreSQL. */
OperatorService *country(benchmark::State &state, bool postgres)
{
    struct Countries
    {
        QTemporaryDir dir;
        std::unique_ptr<OperatorService> onSqlite;
        std::unique_ptr<OperatorService> onPostgres;
    };
    Countries &countries = bench::RunScope::once<Countries>();
    std::unique_ptr<OperatorService> &kept = postgres ? countries.onPostgres : countries.onSqlite;
    if (kept)
        return kept.get();
    backend::Settings settings = backend::Settings::embeddedIn(countries.dir.path());
    if (postgres) {
        test::PostgresCluster *cluster = test::PostgresCluster::shared();
        if (!cluster) {
            state.SkipWithError(qPrintable(test::PostgresCluster::unavailableReason()));
            return nullptr;
        }
        settings = backend::Settings();
        settings.db = cluster->createDatabase();
    }
    kept = std::make_unique<OperatorService>(settings);
    seedCountry(kept->service->store());
    // As autovacuum leaves a database that has held its rows for a while: the planner's figures made
    // and the pages known to be visible to all, which index-only scans rely on.
    if (postgres)
        kept->service->store().exec(QStringLiteral("VACUUM ANALYZE"));
    return kept.get();
}

/** One operator procedure over the grown country, through the router. */
void countryCalls(benchmark::State &state, bool postgres, const QString &procedure,
                  Json params = Json::object())
{
    OperatorService *operatorService = country(state, postgres);
    if (!operatorService)
        return;
    const QString path = QStringLiteral("/rest/v1/rpc/") + procedure;
    for (auto _ : state) {
        const backend::Response reply = operatorService->call("POST", path, params);
        if (reply.status != 200)
            throw std::runtime_error(reply.body.toStdString());
        benchmark::DoNotOptimize(reply.body.size());
    }
}

void BM_AdminOverviewSqliteFile(benchmark::State &state)
{
    countryCalls(state, false, QStringLiteral("admin_overview"));
}
BENCHMARK(BM_AdminOverviewSqliteFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_AdminOverviewPostgres(benchmark::State &state)
{
    countryCalls(state, true, QStringLiteral("admin_overview"));
}
BENCHMARK(BM_AdminOverviewPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_AdminInsightsSqliteFile(benchmark::State &state)
{
    countryCalls(state, false, QStringLiteral("admin_insights"));
}
BENCHMARK(BM_AdminInsightsSqliteFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_AdminInsightsPostgres(benchmark::State &state)
{
    countryCalls(state, true, QStringLiteral("admin_insights"));
}
BENCHMARK(BM_AdminInsightsPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

/** A page of 100 of the 20,000 people: the newest (argument 0), or those a search for "person 1"
 *  finds (argument 1, about 1,100 of them), as the users section reads its first page. */
Json peoplePage(int search)
{
    Json params{{"p_limit", 100}, {"p_filter", "all"}};
    if (search)
        params["p_search"] = "person 1";
    return params;
}

void BM_AdminPeopleSqliteFile(benchmark::State &state)
{
    countryCalls(state, false, QStringLiteral("admin_people"), peoplePage(int(state.range(0))));
}
BENCHMARK(BM_AdminPeopleSqliteFile)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_AdminPeoplePostgres(benchmark::State &state)
{
    countryCalls(state, true, QStringLiteral("admin_people"), peoplePage(int(state.range(0))));
}
BENCHMARK(BM_AdminPeoplePostgres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** The detail of the company of 5,000 quotes (argument 0) or of one of 50 (argument 1). */
void BM_AdminCompanyDetailSqliteFile(benchmark::State &state)
{
    countryCalls(state, false, QStringLiteral("admin_company_detail"),
                 Json{{"p_company", rowId(10, int(state.range(0)))}});
}
BENCHMARK(BM_AdminCompanyDetailSqliteFile)
    ->Arg(kBigCompany)
    ->Arg(kSmallCompany)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_AdminCompanyDetailPostgres(benchmark::State &state)
{
    countryCalls(state, true, QStringLiteral("admin_company_detail"),
                 Json{{"p_company", rowId(10, int(state.range(0)))}});
}
BENCHMARK(BM_AdminCompanyDetailPostgres)
    ->Arg(kBigCompany)
    ->Arg(kSmallCompany)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

/** From the loaded page to one section built over the loaded list of 20,000 people (and 2,000
 *  companies), coming from another section. */
void sectionReady(benchmark::State &state, features::back_office::AdminSection from,
                  features::back_office::AdminSection to,
                  const std::function<bool(features::back_office::AdminPage &)> &built)
{
    BackOffice office(seedCountry);
    QWidget window;
    features::back_office::AdminPage *page = office.open(window, from);
    for (auto _ : state) {
        state.PauseTiming();
        page->select(from);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page->select(to);
        // A section that reads its list from the service is ready when its first page shows.
        QElapsedTimer waited;
        waited.start();
        while (!built(*page)) {
            if (waited.elapsed() > 20000)
                throw std::runtime_error("the section is not what was written");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
}

/** The users section over 20,000 people: its first page of 100 with the count of all. */
void BM_UsersSectionReady(benchmark::State &state)
{
    sectionReady(state, features::back_office::AdminSection::overview,
                 features::back_office::AdminSection::users, [](features::back_office::AdminPage &page) {
                     auto *table =
                         page.findChild<features::back_office::AdminTable *>(QStringLiteral("usersTable"));
                     return table && table->rowCount() == 100;
                 });
}
BENCHMARK(BM_UsersSectionReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

/** The overview, where the back office opens: its tiles count the 20,000 people and 2,000 companies. */
void BM_OverviewSectionReady(benchmark::State &state)
{
    sectionReady(state, features::back_office::AdminSection::users,
                 features::back_office::AdminSection::overview, [](features::back_office::AdminPage &page) {
                     return page.findChild<QWidget *>(QStringLiteral("overviewLogins")) != nullptr;
                 });
}
BENCHMARK(BM_OverviewSectionReady)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
