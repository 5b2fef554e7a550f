// Start-up of the program up to its first document on screen: the release
// program, on Qt's offscreen platform with fresh settings (a first run: the
// desktop registration is written, no layouts are stored), opens a score of
// 10 pages given on its command line; the time runs from the start of the
// process to the line it prints at the first paint of the document window
// (ORVANTA_REPORT_FIRST_PAINT). Target: a median of at most 0.5 s over 10
// runs on one core (taskset -c 2 bench_startup).

#include "bench_run.h"
#include "program_process.h"
#include "score_files.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

constexpr int kPages = 10;
constexpr auto kTimeout = std::chrono::minutes(2);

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

void BM_StartUpToFirstPaint(benchmark::State& state)
{
    const RunFolder scores;
    const std::string score = scores.Sub("scores") + "/Ten pages.vov";
    if (!WriteTestScore(score, kPages)) {
        state.SkipWithError("the score could not be written");
        return;
    }
    for (auto _ : state) {
        const RunFolder run;
        const std::vector<std::string> environment = {
            "XDG_CONFIG_HOME=" + run.Sub("config"), "XDG_DATA_HOME=" + run.Sub("data"),
            "XDG_STATE_HOME=" + run.Sub("state"),   "XDG_RUNTIME_DIR=" + run.Sub("runtime"),
            "TMPDIR=" + run.Sub("tmp"),             "QT_QPA_PLATFORM=offscreen",
            "ORVANTA_REPORT_FIRST_PAINT=1"};
        const auto start = std::chrono::steady_clock::now();
        CProgramProcess program(ORVANTA_PROGRAM, {score}, environment);
        const bool painted = program.WaitForLine("first-paint Ten pages.vov", kTimeout);
        const auto end = std::chrono::steady_clock::now();
        program.Signal(SIGTERM);
        program.WaitForExit(kTimeout);
        if (!painted) {
            state.SkipWithError("the program showed no document window");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_StartUpToFirstPaint)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

// Ten runs and their median unless the command line says otherwise (the
// test build's quick pass runs one).
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    bool repetitionsGiven = false;
    for (int i = 1; i < argc; ++i)
        repetitionsGiven = repetitionsGiven ||
                           std::string_view(argv[i]).starts_with("--benchmark_repetitions");
    static char repetitions[] = "--benchmark_repetitions=10";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitionsGiven) {
        arguments.push_back(repetitions);
        arguments.push_back(aggregates);
    }
    return RunBenchmarks(static_cast<int>(arguments.size()), arguments.data());
}
