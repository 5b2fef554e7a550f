// Start-up of the program up to its first document on screen: the release
// program, on Qt's offscreen platform with fresh settings (a first run: the
// desktop registration is written, no layouts are stored), opens a score of
// 10 pages given on its command line; the time runs from the start of the
// process to the line it prints at the first paint of the document window
// (ORVANTA_REPORT_FIRST_PAINT). Target: a median of at most 0.4 s over 5
// runs on one quiet core (taskset -c 2 bench_startup).
//
//   bench_startup [--before=PROGRAM] [benchmark options]
//       --before runs an earlier build of the program in turns with this
//       one (the order alternating), its median reported as before_ms.
//   bench_startup --write-score=PATH
//       writes the benchmark's score and exits (for profiling a start).

#include "bench_run.h"
#include "bench_target.h"
#include "program_process.h"
#include "score_files.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr int kPages = 10;
constexpr auto kTimeout = std::chrono::minutes(2);
constexpr double kTargetSeconds = 0.4;

std::string g_strBefore;

// A folder of its own for one run; removed afterwards.
class RunFolder
{
public:
    RunFolder()
    {
        std::random_device random;
        m_Path = std::filesystem::temp_directory_path() /
                 ("orvanta-startup-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_Path);
        ::chmod(m_Path.c_str(), 0700);
    }
    ~RunFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    std::string Sub(const std::string& name) const
    {
        const std::filesystem::path sub = m_Path / name;
        std::filesystem::create_directories(sub);
        ::chmod(sub.c_str(), 0700);
        return sub.string();
    }

private:
    std::filesystem::path m_Path;
};

// Seconds from starting `program` on `score` to its first paint, in fresh
// settings; nothing when it showed no document window.
std::optional<double> startUp(const std::string& program, const std::string& score)
{
    const RunFolder run;
    const std::vector<std::string> environment = {
        "XDG_CONFIG_HOME=" + run.Sub("config"), "XDG_DATA_HOME=" + run.Sub("data"),
        "XDG_STATE_HOME=" + run.Sub("state"),   "XDG_RUNTIME_DIR=" + run.Sub("runtime"),
        "TMPDIR=" + run.Sub("tmp"),             "QT_QPA_PLATFORM=offscreen",
        "ORVANTA_REPORT_FIRST_PAINT=1"};
    const auto start = std::chrono::steady_clock::now();
    CProgramProcess process(program, {score}, environment);
    const bool painted = process.WaitForLine("first-paint Ten pages.vov", kTimeout);
    const auto end = std::chrono::steady_clock::now();
    process.Signal(SIGTERM);
    process.WaitForExit(kTimeout);
    if (!painted)
        return std::nullopt;
    return std::chrono::duration<double>(end - start).count();
}

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

void BM_StartUpToFirstPaint(benchmark::State& state)
{
    bench::DescribeRun(state, "start-up to the first paint of a 10-page score, offscreen",
                       {bench::TimeAtMost(kTargetSeconds * 1000, "ms")});
    const RunFolder scores;
    const std::string score = scores.Sub("scores") + "/Ten pages.vov";
    if (!WriteTestScore(score, kPages)) {
        state.SkipWithError("the score could not be written");
        return;
    }
    static int s_nRun = 0;
    for (auto _ : state) {
        // With an earlier build, the two take turns, each first every other
        // time.
        std::optional<double> ours;
        std::optional<double> before;
        const bool beforeFirst = !g_strBefore.empty() && s_nRun++ % 2 == 1;
        if (beforeFirst)
            before = startUp(g_strBefore, score);
        ours = startUp(ORVANTA_PROGRAM, score);
        if (!g_strBefore.empty() && !beforeFirst)
            before = startUp(g_strBefore, score);
        if (!ours || (!g_strBefore.empty() && !before)) {
            state.SkipWithError("the program showed no document window");
            return;
        }
        state.SetIterationTime(*ours);
        if (before)
            state.counters["before_ms"] = *before * 1000;
    }
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Five runs and their median unless the command line says otherwise (the
// test build's quick pass runs one).
int main(int argc, char** argv)
{
    std::vector<char*> arguments;
    bool repetitionsGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.starts_with("--write-score="))
            return WriteTestScore(std::string(argument.substr(14)), kPages) ? 0 : 1;
        if (argument.starts_with("--before=")) {
            g_strBefore = argument.substr(9);
            continue;
        }
        repetitionsGiven = repetitionsGiven || argument.starts_with("--benchmark_repetitions");
        arguments.push_back(argv[i]);
    }
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        arguments.push_back(repetitions);
        arguments.push_back(aggregates);
    }
    return RunBenchmarks(static_cast<int>(arguments.size()), arguments.data());
}
