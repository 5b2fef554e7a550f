// The main of the benchmarks that draw through Qt: a GUI application (on the
// offscreen platform unless another is asked for) around Google Benchmark's
// run.

#include "bench_run.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
