// main() for the benchmark programs that make widgets: the offscreen platform unless the caller
// chose another, and the app's faces and theme loaded first, so text is laid out as in the app.

#include "run_scope.h"
#include "theme/theme.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    mirovel::theme::Theme::loadFonts();
    mirovel::theme::Theme::instance();
    // What the benchmarks share ends here, before the application.
    mirovel::bench::RunScope run;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
