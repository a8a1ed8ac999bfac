// The customer register over 5,000 customers on the embedded service (in-process, a SQLite file,
// as the app runs by default), shown at 1440 × 900:
// - the first show of the unfiltered list (the newest 500): read, table built, laid out, painted;
// - the search's read alone (Repo::customers), no screen;
// - one keystroke in the search, from the key event to the table laid out and painted with the
//   answer for the new text (the round trip to the service included), for a name typed letter by
//   letter and for a phone fragment; each figure is one keystroke, and the median and the 95th
//   percentile are reported as counters.

#include "backend/rows.h"
#include "backend/service.h"
#include "backend/store.h"
#include "data/repo.h"
#include "embedded_company.h"
#include "features/customers/customers_page.h"
#include "shared/page.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using namespace mirovel;

constexpr int kCustomers = 5'000;
constexpr int kShown = 500;

using bench::StayingNavigator;
using bench::waitUntil;

/** The embedded company with 5,000 customers. */
struct App : bench::EmbeddedCompany
{
    App()
    {
        const std::string companyId = company.id.toStdString();
        test::waitFor(transport->onServiceThread([companyId](backend::Service &service) {
            backend::Store &db = service.store();
            QList<Json> people;
            for (int i = 0; i < kCustomers; ++i)
                people.append(Json{{"company_id", companyId},
                                   {"name", "Klient " + std::to_string(i)},
                                   {"kind", i % 7 == 0 ? "business" : "person"},
                                   {"phone", "044 " + std::to_string(100000 + i)},
                                   {"email", "klient" + std::to_string(i) + "@mail.al"},
                                   {"city", i % 3 == 0 ? "Prishtinë" : "Tiranë"}});
            db.transaction([&] {
                for (qsizetype from = 0; from < people.size(); from += 500)
                    backend::insertRows(db, QStringLiteral("customers"), people.mid(from, 500));
                return Json();
            });
            return Json();
        }));
    }
};

/** Lays out and paints the whole window as the screen would. */
void paint(QWidget *window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    benchmark::DoNotOptimize(window->grab());
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5));
    return values[at];
}

void BM_RegisterFirstShowOf500(benchmark::State &state)
{
    App app;
    StayingNavigator navigator;
    for (auto _ : state) {
        auto *page = new features::customers::CustomersPage(*app.repo, navigator);
        page->resize(1440, 900);
        page->show();
        waitUntil([page] {
            return page->list()->loader()->state() == shared::LoaderView::State::loaded &&
                   page->list()->table()->model()->rowCount() == kShown;
        });
        paint(page);
        state.PauseTiming();
        delete page;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegisterFirstShowOf500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

/** Types `text` letter by letter and takes it back again, one keystroke per iteration. */
void keystrokes(benchmark::State &state, const QString &text)
{
    App app;
    StayingNavigator navigator;
    auto *page = new features::customers::CustomersPage(*app.repo, navigator);
    page->resize(1440, 900);
    page->show();
    waitUntil([page] { return page->list()->loader()->state() == shared::LoaderView::State::loaded; });
    auto *search = page->findChild<QLineEdit *>(QStringLiteral("customersSearch"));
    int answers = 0;
    QObject::connect(page->list(), &shared::TablePageView::loaded, page, [&answers] { ++answers; });
    std::vector<double> times;
    std::vector<double> answered; // the key event to the new answer in the table, before painting
    int step = 0;
    for (auto _ : state) {
        // Forward through the text, then back to the empty search, and again.
        const int at = step % (2 * int(text.size()));
        ++step;
        const int before = answers;
        QElapsedTimer timer;
        timer.start();
        if (at < text.size())
            QTest::keyClick(search, text.at(at).toLatin1());
        else
            QTest::keyClick(search, Qt::Key_Backspace);
        waitUntil([&] { return answers > before; });
        answered.push_back(double(timer.nsecsElapsed()) / 1e6);
        paint(page);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    state.counters["answer_median_ms"] = percentile(answered, 0.5);
    delete page;
    QCoreApplication::processEvents();
}

/** The read alone, for comparison: Repo::customers of a name and of a phone fragment, no screen. */
void BM_CustomerSearchRead(benchmark::State &state)
{
    App app;
    int n = 0;
    for (auto _ : state) {
        const QString text = (n++ % 2) ? QStringLiteral("Klient 4321") : QStringLiteral("044 1043");
        benchmark::DoNotOptimize(test::waitFor(app.repo->customers(text)));
    }
}
BENCHMARK(BM_CustomerSearchRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RegisterKeystrokeName(benchmark::State &state)
{
    keystrokes(state, QStringLiteral("Klient 4321"));
}
BENCHMARK(BM_RegisterKeystrokeName)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_RegisterKeystrokePhone(benchmark::State &state)
{
    keystrokes(state, QStringLiteral("044 1043"));
}
BENCHMARK(BM_RegisterKeystrokePhone)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

} // namespace
