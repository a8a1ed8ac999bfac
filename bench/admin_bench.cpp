// The back office: admin_send_email queueing 500 addresses in the embedded service on a SQLite file
// and on a private PostgreSQL; the mail queue's sender delivering 1,000 mails to a mail server on
// loopback (items per second is the rate); and the companies section over 2,000 companies made ready,
// and one keystroke of its search, through the app's client to the embedded service.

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
#include "features/admin/admin_page.h"
#include "features/admin/admin_table.h"
#include "shared/page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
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

    BackOffice()
    {
        backend::Settings settings = backend::Settings::embeddedIn(dir.path());
        settings.autoconfirm = true;
        settings.operators = kOperator;
        transport = std::make_unique<client::InProcessTransport>(settings);
        client = std::make_unique<client::Client>(*transport, nullptr);
        test::waitFor(client->signUp(kOperator, QStringLiteral("password-123")));
        test::waitFor(transport->onServiceThread([](backend::Service &service) {
            seedCompanies(service.store());
            return Json();
        }));
    }

    /** The page on its companies section in `window`, loaded. */
    features::admin::AdminPage *companies(QWidget &window)
    {
        window.resize(1440, 900);
        auto *page = new features::admin::AdminPage(*client, {}, kOperator, {}, &window);
        page->state().section = features::admin::AdminSection::companies;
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
        features::admin::AdminPage *page = office.companies(window);
        auto *table = page->findChild<features::admin::AdminTable *>(QStringLiteral("companiesTable"));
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
    features::admin::AdminPage *page = office.companies(window);
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("adminSearch"));
    int n = 0;
    for (auto _ : state) {
        // A narrowing keystroke and a widening one in turn.
        search->setText(++n % 2 ? QStringLiteral("dritare 1") : QStringLiteral("dritare"));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_CompaniesSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
