// The app's frame on the offscreen platform over the embedded service (a SQLite file):
// - a start of the app to its first screen: sign-in on a fresh data folder, and the shell (with the
//   company's catalogue loaded) for a stored session;
// - switching modules in the shell, page made and laid out;
// - one keystroke in the command palette over 500 customers and 300 quotes, list rebuilt.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/app_bench

#include "app/app_backend.h"
#include "app/backend_settings.h"
#include "app/pin_lock.h"
#include "app/push.h"
#include "app/session.h"
#include "client/client.h"
#include "client/query.h"
#include "data/key_value_store.h"
#include "data/offline.h"
#include "data/repo.h"
#include "features/shell/module_registry.h"
#include "l10n/strings_scope.h"
#include "mirovel_app.h"
#include "modules.h"
#include "shared/m_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace mirovel;
using Screen = MirovelApp::Screen;

namespace {

const QString kEmail = QStringLiteral("bench@mirovel.test");
const QString kPassword = QStringLiteral("bench password 1");

features::shell::ModuleRegistry &modules()
{
    static features::shell::ModuleRegistry registry;
    if (registry.all().isEmpty())
        registerModules(registry);
    return registry;
}

/** Runs events until `done` holds; throws after 20 s. */
void until(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            throw std::runtime_error("the app did not get there in 20 s");
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(100);
    }
}

template <typename T> T wait(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await task);
        } catch (...) {
            error = std::current_exception();
        }
    }();
    until([&] { return result || error; });
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

/** One start of the app on a data folder, as the host starts it: the backend the settings choose
 *  and the root in the main window, which loads the company's catalogue. */
struct AppRun
{
    explicit AppRun(const QString &folder)
    {
        app::BackendSettings settings;
        settings.embedded = backend::Settings::embeddedIn(folder);
        settings.embedded.autoconfirm = true;
        store = data::KeyValueStore::open(QDir(folder).filePath(QStringLiteral("store.sqlite")));
        offline = std::make_unique<data::Offline>(*store);
        pinLock = std::make_unique<app::PinLock>(*store);
        backend = std::make_unique<app::AppBackend>(settings, *store, *offline, push);
        RootOptions options;
        options.buildId = QStringLiteral("20261207140040");
        window.resize(1440, 900);
        root =
            new MirovelApp(backend->client(), *offline, push, *pinLock, *store, modules(), options, &window);
        root->setGeometry(window.rect());
        window.show();
    }
    ~AppRun()
    {
        delete root; // the screens go before the services they use
        // Reads the pages started may still be under way; their answers write the offline cache,
        // so the store stays until the client has been idle for a while.
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 200 && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!backend->client().idle())
                quiet.restart(); // a page's read may start the next one from its answer
            QThread::usleep(100);
        }
        backend.reset();
    }

    void reach(Screen screen)
    {
        until([&] { return root->screen() == screen; });
        QCoreApplication::processEvents(); // laid out and painted
    }

    std::unique_ptr<data::KeyValueStore> store;
    std::unique_ptr<data::Offline> offline;
    app::Push push;
    std::unique_ptr<app::PinLock> pinLock;
    std::unique_ptr<app::AppBackend> backend;
    QWidget window;
    MirovelApp *root = nullptr;
};

/** A data folder with a stored session of a company owner whose company has its starter
 *  catalogue, `customers` customers and `quotes` quotes. */
std::unique_ptr<QTemporaryDir> signedInFolder(int customers = 0, int quotes = 0)
{
    auto folder = std::make_unique<QTemporaryDir>();
    AppRun run(folder->path());
    run.reach(Screen::signIn);
    wait(run.root->session().signUp(kEmail, QStringLiteral("en"), QStringLiteral("Bench Owner"), kPassword));
    run.reach(Screen::companySetup);
    wait([](app::AppSession &session) -> QCoro::Task<bool> {
        co_await session.createCompany(QStringLiteral("Dritare Bench"), QStringLiteral("Tiranë"), QString());
        co_return true;
    }(run.root->session()));
    run.reach(Screen::shell);
    const QString companyId = run.root->session().company()->id;
    Json rows = Json::array();
    for (int i = 0; i < customers; ++i)
        rows.push_back({{"company_id", companyId.toStdString()},
                        {"name", "Klient " + std::to_string(i) + (i % 5 ? " Hoxha" : " Berisha")},
                        {"phone", "+355 69 " + std::to_string(100000 + i)}});
    if (!rows.empty())
        wait(run.backend->client().from(QStringLiteral("customers")).insert(rows));
    data::Repo repo(run.backend->client(), *run.offline, companyId);
    for (int i = 0; i < quotes; ++i)
        wait(repo.createQuote(std::nullopt));
    return folder;
}

void BM_StartToSignIn(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        state.ResumeTiming();
        auto run = std::make_unique<AppRun>(folder.path());
        run->reach(Screen::signIn);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToSignIn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_StartToShellWithStoredSession(benchmark::State &state)
{
    const std::unique_ptr<QTemporaryDir> folder = signedInFolder();
    for (auto _ : state) {
        auto run = std::make_unique<AppRun>(folder->path());
        run->reach(Screen::shell);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToShellWithStoredSession)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_SwitchModule(benchmark::State &state)
{
    const std::unique_ptr<QTemporaryDir> folder = signedInFolder();
    AppRun run(folder->path());
    run.reach(Screen::shell);
    const QList<const features::shell::ModuleEntry *> entries = modules().all();
    int next = 0;
    for (auto _ : state) {
        // From the dashboard to every module in turn, each made, laid out and painted.
        run.root->goTo(entries[next]->number);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        next = (next + 1) % int(entries.size());
    }
}
BENCHMARK(BM_SwitchModule)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaletteKeystroke(benchmark::State &state)
{
    const std::unique_ptr<QTemporaryDir> folder = signedInFolder(500, 300);
    AppRun run(folder->path());
    run.reach(Screen::shell);
    auto palette = run.root->openPalette();
    QLineEdit *search = nullptr;
    until([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<shared::MDialog *>(top); dialog && dialog->isVisible())
                search = dialog->findChild<QLineEdit *>(QStringLiteral("paletteSearch"));
        return search != nullptr;
    });
    auto *dialog = qobject_cast<QDialog *>(search->window());
    // The customers and quotes arrive after the palette opens; wait until a query lists them.
    search->setText(QStringLiteral("hoxha"));
    until([&] { return dialog->findChild<QWidget *>(QStringLiteral("paletteCustomer_5")) != nullptr; });
    search->clear();
    QCoreApplication::processEvents();
    // "hox" typed and taken back: every keystroke matches and lists afresh.
    const QList<Qt::Key> keys = {Qt::Key_H,         Qt::Key_O,         Qt::Key_X,
                                 Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace};
    int next = 0;
    for (auto _ : state) {
        QTest::keyClick(search, keys[next]);
        QCoreApplication::processEvents();
        next = (next + 1) % int(keys.size());
    }
    state.counters["customers"] = 500;
    state.counters["quotes"] = 300;
    dialog->reject();
    until([&] { return !run.root->isPaletteOpen(); });
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
