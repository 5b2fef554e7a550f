#pragma once
// Google Benchmark's run as every benchmark program's main makes it: the
// command line read (an argument it does not know ends the program with 1),
// the benchmarks run and the library shut down. A main that needs more
// around the run (a Qt application, the process's services, a clean-up)
// makes that first and returns this.

#include <benchmark/benchmark.h>

inline int RunBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
