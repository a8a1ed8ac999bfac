// A quote by mail, from the send to the answer:
// - send_quote_email with a 5 MB PDF to a mail server on loopback (the tests' fake SMTP server), on the
//   embedded service (in-process, a SQLite file) and over mirovel-server on PostgreSQL over loopback
//   HTTP (MIROVEL_BENCH_DB, else a private server started here): the call's round trip, the PDF's
//   base64 both ways, the checks, the day's slot, the SMTP dialogue and the writes after it;
// - the editor's e-mail action on a quote of 50 windows, from the form's answer to the toast: the
//   company data read, the quote PDF, its base64 and the call's body made off the UI thread, the call,
//   the reload and its paint, with the widest pause of the UI thread's event loop meanwhile (a 1 ms
//   timer ticks on it; ui_max_gap_ms).

#include "../tests/backend/fake_smtp_server.h"
#include "../tests/support/wait_for.h"
#include "catalog/catalog.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "embedded_company.h"
#include "features/quotes/quote_actions.h"
#include "features/quotes/quote_editor_page.h"
#include "loopback_server.h"
#include "shared/dialog_seam.h"
#include "shared/form.h"
#include "ui_gap.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <functional>
#include <stdexcept>

namespace {

using namespace mirovel;

constexpr qsizetype kPdfBytes = 5 * 1000 * 1000;

/** A 5 MB "PDF": its head and random-looking bytes, so base64 and the mail's lines do their full work. */
QByteArray largePdf()
{
    QByteArray pdf = "%PDF-1.7\n";
    pdf.reserve(kPdfBytes);
    quint32 x = 2463534242u;
    while (pdf.size() < kPdfBytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        pdf.append(char(x & 0xff));
    }
    return pdf;
}

/** A mail server that takes every conversation, and the settings that send to it. */
struct MailServer
{
    backend::test::FakeSmtpServer smtp{"235 ok", "250 ok", 0};

    void configure(backend::Settings &settings) const
    {
        settings.mailTransport = QStringLiteral("smtp");
        settings.smtpHost = QStringLiteral("127.0.0.1");
        settings.smtpPort = smtp.port();
        settings.smtpTls = QStringLiteral("none");
        settings.quoteEmailsPerDay = 1'000'000;
    }
};

void sendMails(benchmark::State &state, data::Repo &repo)
{
    const QString quoteId = test::waitFor(repo.createQuote(std::nullopt));
    const QByteArray pdf = largePdf();
    for (auto _ : state) {
        // As the editor makes them: the parameters with the PDF in base64, made and written off the
        // UI thread.
        const std::function<Json()> params = [&] {
            return features::quotes::quoteMailParams(quoteId, QStringLiteral("ana@example.com"),
                                                     QString::fromUtf8("Përshëndetje, oferta në shtojcë."),
                                                     pdf, QStringLiteral("sq"));
        };
        const Json answer = test::waitFor(repo.rpcOffThread(QStringLiteral("send_quote_email"), params));
        if (answer != Json{{"ok", true}})
            throw std::runtime_error("the mail was not sent: " + answer.dump());
    }
}

void BM_SendQuoteEmail5MbEmbedded(benchmark::State &state)
{
    MailServer mail;
    bench::EmbeddedCompany app([&](backend::Settings &settings) { mail.configure(settings); });
    sendMails(state, *app.repo);
}
BENCHMARK(BM_SendQuoteEmail5MbEmbedded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SendQuoteEmail5MbServerPostgres(benchmark::State &state)
{
    MailServer mail;
    bench::LoopbackServer server([&](backend::Settings &settings) { mail.configure(settings); });
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    bench::ServerCompany app(server);
    sendMails(state, *app.repo);
}
BENCHMARK(BM_SendQuoteEmail5MbServerPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_EmailActionOf50PositionsUiGap(benchmark::State &state)
{
    QTemporaryDir mailDir;
    bench::EmbeddedCompany app([&](backend::Settings &settings) { settings.mailDropDir = mailDir.path(); });
    const auto catalog = catalog::Catalog::demo();
    const QString quoteId = test::waitFor(app.repo->createQuote(std::nullopt));
    for (int i = 0; i < 50; ++i) {
        data::Repo::ItemInput input{.design = engine::Design::single(800 + 10 * i, 1200)};
        input.meta.system = QString::fromStdString(catalog->catalogSystems().front().id);
        input.meta.glass = QString::fromStdString(catalog->glass().front().id);
        input.name = QStringLiteral("Dritare %1").arg(i + 1);
        input.qty = 1 + i % 3;
        input.quoteId = quoteId;
        input.unitPrice = 180 + i;
        test::waitFor(app.repo->saveItem(input));
    }
    bench::StayingNavigator navigator;
    auto window = std::make_unique<QWidget>();
    window->resize(1440, 900);
    auto *page = new features::quotes::QuoteEditorPage(*app.repo, app.company, catalog, navigator, quoteId,
                                                       window.get());
    page->resize(1440, 900);
    window->show();
    bench::waitUntil([page] { return !page->isLoading() && !page->isBusy() && page->items().size() == 50; });
    QTest::qWait(300); // laid out and painted, its late reads in: the page's opening is not the action
    const auto mails = [&] {
        return QDir(mailDir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size();
    };
    double worstGapMs = 0;
    for (auto _ : state) {
        shared::FormValues values;
        values.insert(QStringLiteral("to"), QStringLiteral("ana@example.com"));
        values.insert(QStringLiteral("message"), QVariant());
        shared::DialogSeam::answerNext(values);
        bench::UiGapMeter gap;
        const qsizetype before = mails();
        // To the action's end and the paint of what it showed last. The folder is looked at only
        // then: reading it meanwhile would be work of the UI thread counted in its pauses.
        auto sending = page->email();
        test::waitFor(sending);
        QCoreApplication::processEvents();
        worstGapMs = std::max(worstGapMs, gap.stop());
        if (mails() != before + 1 || page->isBusy())
            throw std::runtime_error("the quote was not mailed");
    }
    state.counters["ui_max_gap_ms"] = worstGapMs;
}
BENCHMARK(BM_EmailActionOf50PositionsUiGap)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
