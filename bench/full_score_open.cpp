// Opening a score with every count at its limit: 32 score parts of 64 pages
// of 36 systems of 36 staves, each stave empty (2,654,208 staves, a file of
// about 166 MB). The file is made by the benchmark in a child process (which
// builds it in the store and saves it), so that the peak memory counted is
// the open's alone.
//
// Reported: the open's time (file to document, undo baseline included), the
// peak resident memory it reached, and that per stave. Targets for the full
// score in a release build, from its profile: at most 400 bytes per stave
// (about 1 GB in all) and at most 20 s. When every empty stave held a new
// block of 1024 bytes the open took 1,144 bytes a stave (3.0 GB) and 70 s
// on a loaded machine (35 s of processor time); kept at its smallest it
// takes about 200 bytes (0.53 GB) and 14 s (9 s). The rest of a stave's cost
// is its block's allocation and handle, and its share of the undo
// baseline. The test build opens two pages only, to keep it working.

#include "bench_target.h"
#include "platform/message_box.h"
#include "store/score_header.h"
#include "vov_bench_score.h"
#include "vovdoc/emf_doc.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// The peak resident memory of this process so far, in bytes.
double peakResident()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// A score file of `pages` pages (score parts of 64 pages) of 36 systems of
// 36 empty staves, made by a child process; removed with the object.
class FullScoreFile
{
public:
    explicit FullScoreFile(int pages)
        : m_path((std::filesystem::temp_directory_path() /
                  ("orvanta-bench-full-" + std::to_string(::getpid()) + ".vov"))
                     .string())
    {
        const pid_t child = ::fork();
        if (child == 0) {
            CEMFDoc doc;
            BuildVovBenchScore(doc, {.pages = pages,
                                     .systems = kMaxSystems,
                                     .staves = kMaxStaves,
                                     .records = 0});
            ::_exit(doc.DoSave(m_path, true) ? 0 : 1);
        }
        int status = 0;
        m_bMade = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                  WEXITSTATUS(status) == 0;
    }
    ~FullScoreFile() { std::remove(m_path.c_str()); }
    FullScoreFile(const FullScoreFile&) = delete;
    FullScoreFile& operator=(const FullScoreFile&) = delete;

    bool Made() const { return m_bMade; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_bMade = false;
};

struct Silent : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& m) override
    {
        return platform::FirstButtonAnswer(m.buttons);
    }
};

void BM_OpenFullScore(benchmark::State& state)
{
    // The targets are the full score's; the test build's two pages have none.
    if (state.range(0) == kMaxScoreParts * kMaxPages)
        bench::DescribeRun(
            state, "a score with every count at its limit opened",
            {bench::TimeAtMost(20, "s"), bench::AtMost("bytes_per_stave", 400, "bytes")});
    else
        bench::DescribeRun(state, "two pages of that score opened");
    const int pages = static_cast<int>(state.range(0));
    const FullScoreFile file(pages);
    if (!file.Made()) {
        state.SkipWithError("the score file was not made");
        return;
    }
    Silent silent;
    platform::IMessageBox* previous = platform::SetMessageBox(&silent);
    const double before = peakResident();
    for (auto _ : state) {
        auto doc = std::make_unique<CEMFDoc>();
        if (!doc->OnOpenDocument(file.Path()))
            state.SkipWithError("the file did not open");
        state.PauseTiming();
        const double peak = peakResident();
        const double staves = static_cast<double>(pages) * kMaxSystems * kMaxStaves;
        state.counters["file_MB"] =
            static_cast<double>(std::filesystem::file_size(file.Path())) / 1e6;
        state.counters["peak_MB"] = (peak - before) / 1e6;
        state.counters["bytes_per_stave"] = (peak - before) / staves;
        doc.reset();
        state.ResumeTiming();
    }
    platform::SetMessageBox(previous);
}

} // namespace

BENCHMARK(BM_OpenFullScore)
    ->Arg(kMaxScoreParts * kMaxPages)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_MAIN();
