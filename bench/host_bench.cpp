// The host's start as the user sees it: from starting the program to the main window's first
// painted frame, with the real app library from build/bin/data, on the offscreen platform:
// - on a fresh data folder (the app opens on its sign-in screen);
// - with a stored sign-in (the app opens on the shell and loads the company's catalogue).
// Every iteration starts the host probe (the host program ending at that frame) as a new process.
// Run by hand: build/bin/host_bench

#include "app_run.h"
#include "host/host.h"
#include "l10n/strings_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <stdexcept>

using namespace mirovel;

namespace {

/** The folder this benchmark keeps the stored sign-in in (its own user folders point there). */
QTemporaryDir *s_home = nullptr;

/** The probe's environment with its user folders (settings, data, cache) under `home`. */
QProcessEnvironment environmentFor(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    return environment;
}

/** Seconds from just before the probe's process starts to its word that the first frame is
 *  painted; the probe's end is waited for, untimed, before the next start. */
double startToFirstFrame(const QProcessEnvironment &environment)
{
    QProcess probe;
    probe.setProcessEnvironment(environment);
    // The app's own lines (database and mail folder) would drown the figures.
    probe.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    probe.start(QStringLiteral(MIROVEL_HOST_PROBE), {});
    while (!probe.canReadLine()) {
        if (!probe.waitForReadyRead(30000))
            throw std::runtime_error("the host probe painted nothing in 30 s");
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    const QByteArray line = probe.readLine().trimmed();
    if (line != "painted")
        throw std::runtime_error("the host probe said " + line.toStdString());
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        throw std::runtime_error("the host probe did not end cleanly");
    return seconds;
}

void BM_HostStartToFirstFrame_FreshDataFolder(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        state.SetIterationTime(startToFirstFrame(environmentFor(home.path())));
    }
}
BENCHMARK(BM_HostStartToFirstFrame_FreshDataFolder)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

void BM_HostStartToFirstFrame_StoredSignIn(benchmark::State &state)
{
    // The data folder the probe will use, made by the app in this process (same user folders).
    static const bool signedIn = [] {
        bench::signInto(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        return true;
    }();
    (void)signedIn;
    const QProcessEnvironment environment = environmentFor(s_home->path());
    for (auto _ : state)
        state.SetIterationTime(startToFirstFrame(environment));
}
BENCHMARK(BM_HostStartToFirstFrame_StoredSignIn)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    // Before the application: QStandardPaths takes the user folders as it starts.
    QTemporaryDir home;
    s_home = &home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The names the host gives the application, so the folders match the probe's.
    host::nameApplication();
    l10n::StringsScope::instance().setS(l10n::S(l10n::Lang::en));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
