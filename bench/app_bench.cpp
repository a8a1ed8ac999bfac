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
#include "app_run.h"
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
using namespace mirovel::bench;
using Screen = MirovelApp::Screen;

namespace {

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
