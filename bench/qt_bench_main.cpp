// main() for the benchmark programs that need a Qt application (SQLite connections,
// event loops of coroutines and threads).

#include "run_scope.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // What the benchmarks share ends here, before the application.
    mirovel::bench::RunScope run;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
