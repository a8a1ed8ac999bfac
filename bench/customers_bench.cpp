// The customer register over 5,000 customers on the embedded service (in-process, a SQLite file,
// as the app runs by default), shown at 1440 × 900:
// - the first show of the unfiltered list (the newest 500): read, table built, laid out, painted;
// - one keystroke in the search, from the key event to the table laid out and painted with the
//   answer for the new text (the round trip to the service included), for a name typed letter by
//   letter and for a phone fragment; each figure is one keystroke, and the median and the 95th
//   percentile are reported as counters.

#include "../tests/support/wait_for.h"
#include "backend/rows.h"
#include "backend/service.h"
#include "backend/settings.h"
#include "backend/store.h"
#include "client/client.h"
#include "client/in_process_transport.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "features/customers/customers_page.h"
#include "features/shell/navigator.h"
#include "shared/page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <stdexcept>

namespace {

using namespace mirovel;

constexpr int kCustomers = 5'000;
constexpr int kShown = 500;

/** A navigator that goes nowhere. */
class StayingNavigator : public features::shell::Navigator
{
public:
    void goTo(features::shell::Module, int) override {}
    void openQuote(const QString &) override {}
    void closeQuote() override {}
    void openOrder(const QString &) override {}
    void closeOrder() override {}
    void newQuote(const std::optional<data::Customer> &) override {}
    void openProfile() override {}
    QCoro::Task<std::optional<catalog::ConfiguredItem>> editPosition(catalog::ConfiguratorInput,
                                                                     double) override
    {
        co_return std::nullopt;
    }
};

/** The embedded service on a SQLite file, a signed-in owner's Repo and 5,000 customers. */
struct App
{
    QTemporaryDir dir;
    std::unique_ptr<client::InProcessTransport> transport;
    std::unique_ptr<client::Client> client;
    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    std::unique_ptr<data::Repo> repo;
    QString companyId;

    App()
    {
        backend::Settings settings = backend::Settings::forTests();
        settings.autoconfirm = true;
        settings.db = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("mirovel.db"));
        transport = std::make_unique<client::InProcessTransport>(settings);
        client = std::make_unique<client::Client>(*transport, nullptr);
        store = data::KeyValueStore::open(dir.filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        test::waitFor(client->signUp(QStringLiteral("owner@mirovel.test"), QStringLiteral("password-123")));
        const Json id = test::waitFor(
            client->rpc(QStringLiteral("create_company"),
                        Json{{"p_name", "Dritare"}, {"p_city", "Tiranë"}, {"p_phone", nullptr}}));
        companyId = QString::fromStdString(id.get<std::string>());
        repo = std::make_unique<data::Repo>(*client, *offline, companyId);

        const std::string company = companyId.toStdString();
        test::waitFor(transport->onServiceThread([company](backend::Service &service) {
            backend::Store &db = service.store();
            QList<Json> people;
            for (int i = 0; i < kCustomers; ++i)
                people.append(Json{{"company_id", company},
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

/** Handles events as they come until `condition` holds; no polling pause, which would add its own
 *  sleep to every figure. */
template <typename Condition> void waitUntil(Condition condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            throw std::runtime_error("the page did not become ready");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
}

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
        paint(page);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    delete page;
    QCoreApplication::processEvents();
}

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
