// Site measurements:
// - the office's list of 1000 sent measurements of 5 measured lines each, shown at 1440 × 900 on the
//   embedded service (in-process, a SQLite file): the first show (read, cards made, laid out, the first
//   frame painted with its drawings) and one frame of scrolling (the list moved by 120 px and painted,
//   drawings of cards coming into view included); each scroll figure is one frame;
// - quoteFromMeasurement of a measurement of 20 lines priced on the demonstration catalogue: on the
//   embedded service, over mirovel-server on PostgreSQL over loopback HTTP (MIROVEL_BENCH_DB, else a
//   private server started here), and on the embedded service with 30 ms added to every request by the
//   test transport (one request whatever the number of lines, so the wait is added once).

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "catalog/catalog.h"
#include "client/client.h"
#include "client/http_transport.h"
#include "client/test_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "embedded_company.h"
#include "features/field/measure_line.h"
#include "features/field/measure_quote.h"
#include "features/field/measures_model.h"
#include "features/field/measures_page.h"
#include "l10n/strings.h"
#include "loopback_server.h"
#include "shared/page.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <stdexcept>

namespace {

using namespace mirovel;
using features::field::MeasureLine;

constexpr int kMeasurements = 1000;
constexpr int kLinesPerRow = 5;
constexpr int kQuoteLines = 20;

/** `count` measured lines, sizes varying with `seed` so that rows differ. */
Json measuredLines(int count, int seed)
{
    static const char *const kinds[] = {"window1", "window2", "fixed", "door", "sliding", "shutter"};
    Json list = Json::array();
    for (int k = 0; k < count; ++k) {
        const int n = seed * count + k;
        list.push_back(MeasureLine{.room = QStringLiteral("Dhoma %1").arg(k + 1),
                                   .kind = QString::fromLatin1(kinds[n % 6]),
                                   .width = 600.0 + (n * 37) % 1400,
                                   .height = 900.0 + (n * 53) % 1300,
                                   .qty = 1 + n % 3,
                                   .shutter = n % 4 == 0}
                           .toJson());
    }
    return list;
}

Json sentMeasurement(const std::string &companyId, int seed, int lines)
{
    return Json{{"company_id", companyId},
                {"kind", "measurement"},
                {"status", "done"},
                {"contact_name", "Klient " + std::to_string(seed)},
                {"contact_phone", "044 " + std::to_string(100000 + seed)},
                {"address", "Rruga " + std::to_string(seed % 90 + 1) + ", Prishtinë"},
                {"measurements", measuredLines(lines, seed)},
                {"sent_at", "2026-03-06T10:00:00.000Z"}};
}

/** The embedded company with 1000 sent measurements. */
struct App : bench::EmbeddedCompany
{
    App()
    {
        const std::string companyId = company.id.toStdString();
        test::waitFor(transport->onServiceThread([companyId](backend::Service &service) {
            backend::Store &db = service.store();
            QList<Json> rows;
            for (int i = 0; i < kMeasurements; ++i)
                rows.append(sentMeasurement(companyId, i, kLinesPerRow));
            db.transaction([&] {
                for (qsizetype from = 0; from < rows.size(); from += 200)
                    backend::insertRows(db, QStringLiteral("visits"), rows.mid(from, 200));
                return Json();
            });
            return Json();
        }));
    }
};

features::field::MeasuresPage *showList(data::Repo &repo)
{
    features::field::MeasuresOptions options;
    options.office = true;
    auto *page = new features::field::MeasuresPage(repo, options);
    page->resize(1440, 900);
    page->show();
    bench::waitUntil([page] { return page->model() && page->model()->rowCount() == kMeasurements; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(page->grab());
    return page;
}

void BM_MeasurementsFirstShowOf1000(benchmark::State &state)
{
    App app;
    for (auto _ : state) {
        features::field::MeasuresPage *page = showList(*app.repo);
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MeasurementsFirstShowOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_MeasurementsScrollFrame(benchmark::State &state)
{
    App app;
    features::field::MeasuresPage *page = showList(*app.repo);
    QScrollBar *bar = page->list()->verticalScrollBar();
    QWidget *viewport = page->list()->viewport();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bar->setValue(bar->value() + 120 >= bar->maximum() ? 0 : bar->value() + 120);
        viewport->repaint();
        const auto took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
    }
    state.counters["thumbs_painted"] = page->delegate()->thumbsPainted();
    delete page;
}
BENCHMARK(BM_MeasurementsScrollFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);

/** Converts one fresh measurement of 20 lines per iteration; the measurements are stored beforehand. */
void convertAll(benchmark::State &state, data::Repo &repo, const QStringList &visits)
{
    const std::shared_ptr<const catalog::Catalog> catalog = catalog::Catalog::demo();
    const l10n::S s(l10n::Lang::sq);
    const Json rows = test::waitFor(repo.rows(QStringLiteral("visits")));
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Json row;
        for (const Json &candidate : rows)
            if (candidate.value("id", std::string()) == visits[next].toStdString())
                row = candidate;
        ++next;
        state.ResumeTiming();
        benchmark::DoNotOptimize(test::waitFor(features::field::quoteFromMeasurement(repo, catalog, row, s)));
    }
}

constexpr int kConversions = 10;

QStringList storeMeasurements(data::Repo &repo)
{
    QStringList ids;
    for (int i = 0; i < kConversions; ++i) {
        Json row = sentMeasurement(repo.companyId().toStdString(), i, kQuoteLines);
        row.erase("company_id");
        const Json stored = test::waitFor(repo.insert(QStringLiteral("visits"), row));
        ids << QString::fromStdString(stored["id"].get<std::string>());
    }
    return ids;
}

void BM_QuoteFrom20LinesEmbedded(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    convertAll(state, *app.repo, storeMeasurements(*app.repo));
}
BENCHMARK(BM_QuoteFrom20LinesEmbedded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kConversions);

void BM_QuoteFrom20LinesEmbedded30msPerRequest(benchmark::State &state)
{
    bench::EmbeddedCompany app;
    const QStringList visits = storeMeasurements(*app.repo);
    client::TestTransport slow(*app.transport);
    slow.delayNext(std::chrono::milliseconds(30), 1'000'000'000);
    client::Client client(slow, nullptr);
    test::waitFor(
        client.signInWithPassword(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
    data::Repo repo(client, *app.offline, app.company.id);
    convertAll(state, repo, visits);
    state.counters["requests"] = double(slow.requests().size());
}
BENCHMARK(BM_QuoteFrom20LinesEmbedded30msPerRequest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kConversions);

void BM_QuoteFrom20LinesServerPostgres(benchmark::State &state)
{
    bench::LoopbackServer server;
    if (!server.error().isEmpty()) {
        state.SkipWithError(qPrintable(server.error()));
        return;
    }
    bench::ServerCompany app(server);
    convertAll(state, *app.repo, storeMeasurements(*app.repo));
}
BENCHMARK(BM_QuoteFrom20LinesServerPostgres)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kConversions);

} // namespace
