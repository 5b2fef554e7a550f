// Start-up of the program up to its first document on screen: the release
// program opens a score of 10 pages given on its command line; the time runs
// from the start of the process to the line it prints at the first paint of
// the document window (ORVANTA_REPORT_FIRST_PAINT). Targets, a median of 5
// runs on one core (taskset -c 7 bench_startup):
// - on Qt's offscreen platform in a fresh home (a first run: no settings,
//   no layouts stored, the desktop registration not yet written): 0.4 s;
// - on an X server (Xvfb, 1600 x 1000) in a fresh home, and in a home the
//   program started in once before (untimed): 0.5 s each.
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
#include "virtual_display.h"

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
// The target offscreen, and on an X server.
constexpr double kTargetSeconds = 0.4;
constexpr double kDisplayTargetSeconds = 0.5;
// The X server's screen, as large as a common laptop's.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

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

// The folders a start finds through its environment, all in a folder of the
// start's own: a fresh home, as on the first start of a new user.
class StartHome
{
public:
    explicit StartHome(const std::string& display)
    {
        m_aEnvironment = {"HOME=" + m_Folder.Sub("home"),
                          "XDG_CONFIG_HOME=" + m_Folder.Sub("config"),
                          "XDG_DATA_HOME=" + m_Folder.Sub("data"),
                          "XDG_STATE_HOME=" + m_Folder.Sub("state"),
                          "XDG_CACHE_HOME=" + m_Folder.Sub("cache"),
                          "XDG_RUNTIME_DIR=" + m_Folder.Sub("runtime"),
                          "TMPDIR=" + m_Folder.Sub("tmp"),
                          "ORVANTA_REPORT_FIRST_PAINT=1"};
        if (display.empty()) {
            m_aEnvironment.emplace_back("QT_QPA_PLATFORM=offscreen");
        } else {
            m_aEnvironment.emplace_back("QT_QPA_PLATFORM=xcb");
            m_aEnvironment.push_back("DISPLAY=" + display);
        }
    }

    const std::vector<std::string>& Environment() const { return m_aEnvironment; }

private:
    RunFolder m_Folder;
    std::vector<std::string> m_aEnvironment;
};

// Seconds from starting `program` on `score` in `home` to its first paint;
// nothing when it showed no document window. The program is ended before
// this returns.
std::optional<double> startUp(const std::string& program, const std::string& score,
                              const StartHome& home)
{
    const auto start = std::chrono::steady_clock::now();
    CProgramProcess process(program, {score}, home.Environment());
    const bool painted = process.WaitForLine("first-paint Ten pages.vov", kTimeout);
    const auto end = std::chrono::steady_clock::now();
    process.Signal(SIGTERM);
    process.WaitForExit(kTimeout);
    if (!painted)
        return std::nullopt;
    return std::chrono::duration<double>(end - start).count();
}

// A start of `program` in a fresh home, or (`warm`) in one where it started
// once before (untimed): its settings, registration and caches as it left
// them.
std::optional<double> startUpIn(const std::string& program, const std::string& score,
                                const std::string& display, bool warm)
{
    const StartHome home(display);
    if (warm && !startUp(program, score, home))
        return std::nullopt;
    return startUp(program, score, home);
}

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

// The X server of the runs under a display, started with the first of them
// and ended with the benchmark.
const VirtualDisplay& xDisplay()
{
    static const VirtualDisplay display(kScreenWidth, kScreenHeight);
    return display;
}

// Times starts of the program on the benchmark's score, in turns with the
// earlier build when one is given (each first every other time).
void timeStarts(benchmark::State& state, const std::string& display, bool warm)
{
    const RunFolder scores;
    const std::string score = scores.Sub("scores") + "/Ten pages.vov";
    if (!WriteTestScore(score, kPages)) {
        state.SkipWithError("the score could not be written");
        return;
    }
    static int s_nRun = 0;
    for (auto _ : state) {
        std::optional<double> ours;
        std::optional<double> before;
        const bool beforeFirst = !g_strBefore.empty() && s_nRun++ % 2 == 1;
        if (beforeFirst)
            before = startUpIn(g_strBefore, score, display, warm);
        ours = startUpIn(ORVANTA_PROGRAM, score, display, warm);
        if (!g_strBefore.empty() && !beforeFirst)
            before = startUpIn(g_strBefore, score, display, warm);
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

void BM_StartUpToFirstPaint(benchmark::State& state)
{
    bench::DescribeRun(state, "start-up to the first paint of a 10-page score, offscreen",
                       {bench::TimeAtMost(kTargetSeconds * 1000, "ms")});
    timeStarts(state, {}, false);
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Under an X server, the first start of a new user (0) and a start after
// one (1).
void BM_StartUpOnADisplay(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    bench::DescribeRun(state,
                       std::string("start-up to the first paint of a 10-page score under Xvfb, ") +
                           (warm ? "a later start" : "the first start"),
                       {bench::TimeAtMost(kDisplayTargetSeconds * 1000, "ms")});
    const std::string& display = xDisplay().Name();
    if (display.empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    timeStarts(state, display, warm);
}
BENCHMARK(BM_StartUpOnADisplay)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
