// PDF pages to TIFF: one A4 page engraved by LilyPond rendered into a Group 4
// TIFF file through the program's stand-in for Ghostscript's library, in a
// worker process as the conversion runs it, and by the gs command with the
// same arguments, in the same run, at 300 dpi and at the conversion's 350;
// and the two runs of a whole conversion of that page (its page listing,
// then the rendering at 350 dpi) in process and in a worker of their own.
//
// Target on one core of a release build: the stand-in no slower than the
// command (which also starts a process and loads the library each time),
// and the worker within 10% of the stand-in in the program's own process:
// the process that makes a run stoppable costs little. BM_InAChildProcess
// times the rendering as the conversion runs it: in a fresh worker that has
// made the page listing before (not timed), the worker's end after it
// timed too; the stand-in renders in a process that has rendered before.
// What the user waits for is BM_AConversionInAWarmedWorker: the program
// starts and warms its worker while the user chooses the file; a fresh
// worker's whole conversion, its start included, is
// BM_AConversionInAChildProcess (reported, no target). All are timed by the wall clock, since the
// work may be done in another process.

#include "bench_run.h"
#include "bench_target.h"
#include "engraved_a4_page.h"
#include "images/pdf_pages.h"
#include "images/pdf_to_tiff.h"
#include "platform/ghostscript_library.h"
#include "platform/ghostscript_process.h"
#include "platform/heap_pages.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace
{

std::string outputPath(const char* name)
{
    return (std::filesystem::temp_directory_path() /
            ("orvanta-bench-" + std::to_string(::getpid()) + "-" + name + ".tif"))
        .string();
}

// Runs the command with its output thrown away; its exit status, or -1.
int runQuietly(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::vector<std::string> copies(arguments);
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The size of the file made, so that both are seen to make the same; the
// file goes.
void reportAndRemove(benchmark::State& state, const std::string& output)
{
    std::error_code error;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(output, error));
    std::filesystem::remove(output, error);
}

void BM_ThroughTheLibrary(benchmark::State& state)
{
    const std::string dpi = std::to_string(state.range(0));
    bench::DescribeRun(state, "a PDF page to TIFF at " + dpi + " dpi, in process",
                       {bench::TimeAtMostTimes(1, "BM_TheGsCommand/" + dpi)});
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("library");
    const std::vector<std::string> arguments =
        PdfToTiffArguments(TheEngravedA4Page().m_strPdf, output, static_cast<int>(state.range(0)));
    platform::CGhostscriptLibrary ghostscript;
    for (auto _ : state) {
        if (!platform::GhostscriptSucceeded(platform::RunGhostscript(ghostscript, arguments)))
            state.SkipWithError("Ghostscript failed");
    }
    reportAndRemove(state, output);
}
BENCHMARK(BM_ThroughTheLibrary)->Arg(300)->Arg(350)->Unit(benchmark::kMillisecond)->UseRealTime();

// Watches nothing: the run goes on to its end.
struct UnwatchedRun : platform::IGhostscriptWatch {
    bool Line(std::string_view) override { return true; }
    bool Going() override { return true; }
};

void BM_InAChildProcess(benchmark::State& state)
{
    const std::string dpi = std::to_string(state.range(0));
    bench::DescribeRun(state, "a PDF page to TIFF at " + dpi + " dpi, in a child process",
                       {bench::TimeAtMostTimes(1.1, "BM_ThroughTheLibrary/" + dpi)});
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("child");
    const std::vector<std::string> arguments =
        PdfToTiffArguments(TheEngravedA4Page().m_strPdf, output, static_cast<int>(state.range(0)));
    const std::vector<std::string> listing = PdfInfoArguments(TheEngravedA4Page().m_strPdf);
    UnwatchedRun watch;
    for (auto _ : state) {
        // A fresh worker's page listing, not timed: the rendering is what
        // follows it in the same worker, and the worker's end after it.
        state.PauseTiming();
        auto ghostscript = std::make_unique<platform::CGhostscriptProcess>();
        if (!platform::GhostscriptSucceeded(ghostscript->Run(listing, 0, watch)))
            state.SkipWithError("Ghostscript failed");
        state.ResumeTiming();
        if (!platform::GhostscriptSucceeded(ghostscript->Run(arguments, 0, watch)))
            state.SkipWithError("Ghostscript failed");
        ghostscript.reset();
    }
    reportAndRemove(state, output);
}
BENCHMARK(BM_InAChildProcess)->Arg(300)->Arg(350)->Unit(benchmark::kMillisecond)->UseRealTime();

// Processor time of this process and of its children reaped so far, in
// milliseconds: a worker's time counts once it has been reaped.
double processorMilliseconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        for (const timeval& time : {usage.ru_utime, usage.ru_stime})
            total +=
                static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    }
    return total;
}

// Gives the processor time of the loop an iteration as a counter beside the
// wall clock's figure, which other work on the same core stretches more.
void reportProcessorTime(benchmark::State& state, double start)
{
    state.counters["processor_ms"] =
        benchmark::Counter(processorMilliseconds() - start, benchmark::Counter::kAvgIterations);
}

// The runs of one conversion of the page: its page listing, then its
// rendering at the conversion's resolution.
int runAConversion(platform::IGhostscriptRunner& ghostscript, const std::string& output)
{
    UnwatchedRun watch;
    const int listed = ghostscript.Run(PdfInfoArguments(TheEngravedA4Page().m_strPdf), 0, watch);
    if (!platform::GhostscriptSucceeded(listed))
        return listed;
    return ghostscript.Run(PdfToTiffArguments(TheEngravedA4Page().m_strPdf, output), 0, watch);
}

void BM_AConversionThroughTheLibrary(benchmark::State& state)
{
    bench::DescribeRun(state, "a conversion's page listing and rendering, in process");
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("conversion-library");
    platform::CGhostscriptLibrary library;
    platform::CGhostscriptInProcess ghostscript(library);
    const double start = processorMilliseconds();
    for (auto _ : state) {
        if (!platform::GhostscriptSucceeded(runAConversion(ghostscript, output)))
            state.SkipWithError("Ghostscript failed");
    }
    reportProcessorTime(state, start);
    reportAndRemove(state, output);
}
BENCHMARK(BM_AConversionThroughTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// A conversion in a fresh worker, its start and end included: what a
// conversion costs where no worker was started ahead of it. Reported, not a
// target: the program starts its worker ahead (BM_AConversionInAWarmedWorker).
void BM_AConversionInAChildProcess(benchmark::State& state)
{
    bench::DescribeRun(state, "a conversion's page listing and rendering, in a fresh worker");
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("conversion-child");
    const double start = processorMilliseconds();
    for (auto _ : state) {
        platform::CGhostscriptProcess ghostscript;
        if (!platform::GhostscriptSucceeded(runAConversion(ghostscript, output)))
            state.SkipWithError("Ghostscript failed");
    }
    reportProcessorTime(state, start);
    reportAndRemove(state, output);
}
BENCHMARK(BM_AConversionInAChildProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// A conversion as the user waits for it: the Recognize dialog starts its
// worker and warms it as it opens, while the user chooses the files to add,
// so the conversion of the PDF chosen runs on a warmed worker. The worker's
// start and warm-up (not timed: a fresh worker each iteration, waited for
// before the clock runs) and its end with the dialog (not timed) are not
// waited for by the user; the listing and the rendering are.
void BM_AConversionInAWarmedWorker(benchmark::State& state)
{
    bench::DescribeRun(state, "a conversion's page listing and rendering, in a warmed worker",
                       {bench::TimeAtMostTimes(1.1, "BM_AConversionThroughTheLibrary")});
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("conversion-warmed");
    const platform::GhostscriptWarmUp warmUp = PdfConversionWarmUp();
    UnwatchedRun watch;
    for (auto _ : state) {
        state.PauseTiming();
        auto ghostscript = std::make_unique<platform::CGhostscriptProcess>();
        if (!ghostscript->Warm(warmUp) || !ghostscript->AwaitWarmUp(watch) ||
            ghostscript->Worker() < 0)
            state.SkipWithError("the worker was not warmed");
        state.ResumeTiming();
        if (!platform::GhostscriptSucceeded(runAConversion(*ghostscript, output)))
            state.SkipWithError("Ghostscript failed");
        state.PauseTiming();
        ghostscript.reset();
        state.ResumeTiming();
    }
    reportAndRemove(state, output);
}
BENCHMARK(BM_AConversionInAWarmedWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TheGsCommand(benchmark::State& state)
{
    bench::DescribeRun(state, "a PDF page to TIFF at " + std::to_string(state.range(0)) +
                                  " dpi by the gs command");
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::string output = outputPath("command");
    std::vector<std::string> arguments =
        PdfToTiffArguments(TheEngravedA4Page().m_strPdf, output, static_cast<int>(state.range(0)));
    arguments.front() = "gs";
    for (auto _ : state) {
        if (runQuietly(arguments) != 0)
            state.SkipWithError("gs failed");
    }
    reportAndRemove(state, output);
}
BENCHMARK(BM_TheGsCommand)->Arg(300)->Arg(350)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The heap grown at start as the program's main grows it, so that the runs
// in process have the program's heap, as the worker forked from it has.
int main(int argc, char** argv)
{
    platform::ReserveHeapInHugePages();
    return RunBenchmarks(argc, argv);
}
