// Opening a large score against the least that reading its file can cost.
//
// The score: 256 pages (four score parts of 64) of 12 systems of 12 staves,
// each stave holding 60 records (chords, stems, notes, beams, barlines): a
// file of about 55 MB, made once by a child process that builds it and
// saves it.
//
// Each round runs, in a fresh child process each and in turns (the order
// alternating from round to round, so that the machine's load weighs on
// both):
//   open   the document's open of the file (CEMFDoc::OnOpenDocument: the
//          file read into the score, its staves registered, the undo
//          baseline written to the undo temporary files as the program keeps
//          them);
//   bound  a bare read, copy and walk of the same file: read through a
//          window of 256 kB, each window copied into fresh memory of the
//          heap in blocks of 4 kB (about a stave's size), and every byte
//          copied then summed.
// Reported: the median of each, the ratio of the medians (open / bound),
// the open's peak memory over the file's size, the bytes of the score's
// blocks over the file's size (a stave's block holds its free bytes too,
// which the file leaves out: the least the peak can be), and the load
// average.
// Targets on one core: the open at most 1.15 times the bound, its peak
// memory at most 1.3 times the file. About half of the bound is the faults
// of the fresh small blocks it copies into, where the open's stave slabs
// take few: on a machine whose fresh memory is slow the ratio falls, on
// one whose fresh memory is cheap it rises.
//
//   taskset -c 2 bench_score_open --benchmark_filter=/256/

#include "bench_target.h"
#include "platform/memory_block.h"
#include "platform/message_box.h"
#include "store/stave_files.h"
#include "vov_bench_score.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/stave_temp_files.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

constexpr int kPages = 256;
constexpr int kRounds = 9;
constexpr double kTimeTarget = 1.15;
constexpr double kPeakTarget = 1.3;
constexpr std::size_t kWindowBytes = std::size_t{256} << 10;
constexpr std::size_t kCopyBlockBytes = std::size_t{4} << 10;

// The peak resident size of this process so far, in bytes (VmHWM).
double peakResident()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 0;
    long kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld", &kilobytes) == 1)
            break;
    }
    std::fclose(status);
    return static_cast<double>(kilobytes) * 1024.0;
}

struct Silent : platform::IMessageBox {
    platform::MsgAnswer Show(const platform::Message& m) override
    {
        return platform::FirstButtonAnswer(m.buttons);
    }
};

// What one child reports: its seconds, the growth of its peak memory and
// the bytes of the blocks it holds at the end.
struct Run {
    double dSeconds = 0;
    double dPeakBytes = 0;
    double dBlockBytes = 0;
};

// Runs `work` in a child process; its report, nothing when it failed.
template <class Work> std::optional<Run> inChild(Work work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const double before = peakResident();
        const auto start = std::chrono::steady_clock::now();
        const bool done = work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const Run run{took.count(), peakResident() - before,
                      static_cast<double>(platform::BlockBytesInUse())};
        const bool sent = ::write(pipe[1], &run, sizeof run) == sizeof run;
        ::_exit(done && sent ? 0 : 1);
    }
    ::close(pipe[1]);
    Run run;
    const bool read = child > 0 && ::read(pipe[0], &run, sizeof run) == sizeof run;
    ::close(pipe[0]);
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                       WEXITSTATUS(status) == 0;
    if (!read || !ended)
        return std::nullopt;
    return run;
}

// The score file and the undo files' folder, made for the run and removed.
class ScoreFiles
{
public:
    explicit ScoreFiles(int pages)
        : m_folder(fs::temp_directory_path() / ("orvanta-bench-open-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_folder / "undo");
        fs::permissions(m_folder / "undo", fs::perms::owner_all);
        m_path = (m_folder / "score.vov").string();
        m_bMade = inChild([this, pages] {
                      CEMFDoc doc;
                      BuildVovBenchScore(
                          doc, {.pages = pages, .systems = 12, .staves = 12, .records = 60});
                      return doc.DoSave(m_path, true);
                  }).has_value();
    }
    ~ScoreFiles()
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    ScoreFiles(const ScoreFiles&) = delete;
    ScoreFiles& operator=(const ScoreFiles&) = delete;

    bool Made() const { return m_bMade; }
    const std::string& Path() const { return m_path; }
    std::string UndoFolder() const { return (m_folder / "undo").string(); }

private:
    fs::path m_folder;
    std::string m_path;
    bool m_bMade = false;
};

bool openDocument(const ScoreFiles& files)
{
    Silent silent;
    platform::SetMessageBox(&silent);
    CStaveTempFiles undoFiles(files.UndoFolder());
    SetStaveFileStore(&undoFiles);
    auto doc = std::make_unique<CEMFDoc>();
    const bool opened = doc->OnOpenDocument(files.Path());
    benchmark::DoNotOptimize(doc.get());
    // The child ends without taking the document apart: closing is not
    // opening.
    doc.release();
    return opened;
}

bool readCopyWalk(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    struct Block {
        std::uint8_t* pBytes;
        std::size_t nSize;
    };
    std::vector<Block> blocks;
    const std::unique_ptr<std::uint8_t[]> window(new std::uint8_t[kWindowBytes]);
    for (;;) {
        const ssize_t n = ::read(fd, window.get(), kWindowBytes);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n; at += static_cast<ssize_t>(kCopyBlockBytes)) {
            const auto part = std::min<std::size_t>(kCopyBlockBytes, static_cast<std::size_t>(n - at));
            auto* block = static_cast<std::uint8_t*>(std::malloc(part));
            if (block == nullptr)
                return false;
            std::copy_n(window.get() + at, part, block);
            blocks.push_back({block, part});
        }
    }
    ::close(fd);
    std::uint64_t sum = 0;
    for (const Block& block : blocks)
        for (std::size_t i = 0; i < block.nSize; ++i)
            sum += block.pBytes[i];
    benchmark::DoNotOptimize(sum);
    // Like the open, the child ends without giving its memory back.
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_OpenAgainstBareRead(benchmark::State& state)
{
    const std::string what =
        "a " + std::to_string(state.range(0)) + "-page score opened against a bare read";
    // The targets are the 256-page score's; the test build's two pages have none.
    if (state.range(0) == kPages)
        bench::DescribeRun(state, what,
                           {bench::AtMost("ratio", kTimeTarget, "x"),
                            bench::AtMost("peak_x_file", kPeakTarget, "x")});
    else
        bench::DescribeRun(state, what);
    const ScoreFiles files(static_cast<int>(state.range(0)));
    if (!files.Made()) {
        state.SkipWithError("the score file was not made");
        return;
    }
    const double fileBytes = static_cast<double>(fs::file_size(files.Path()));
    std::vector<double> opens;
    std::vector<double> bounds;
    std::vector<double> peaks;
    std::vector<double> blocks;
    for (auto _ : state) {
        std::optional<Run> open;
        std::optional<Run> bound;
        if (opens.size() % 2 == 0) {
            open = inChild([&] { return openDocument(files); });
            bound = inChild([&] { return readCopyWalk(files.Path()); });
        } else {
            bound = inChild([&] { return readCopyWalk(files.Path()); });
            open = inChild([&] { return openDocument(files); });
        }
        if (!open || !bound) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(open->dSeconds);
        opens.push_back(open->dSeconds);
        bounds.push_back(bound->dSeconds);
        peaks.push_back(open->dPeakBytes);
        blocks.push_back(open->dBlockBytes);
    }
    double load[1] = {0};
    ::getloadavg(load, 1);
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["open_ms"] = median(opens) * 1000;
    state.counters["bound_ms"] = median(bounds) * 1000;
    state.counters["ratio"] = median(opens) / median(bounds);
    state.counters["peak_x_file"] = median(peaks) / fileBytes;
    state.counters["blocks_x_file"] = median(blocks) / fileBytes;
    state.counters["load"] = load[0];
}

} // namespace

// The test build opens two pages only, to keep it working.
BENCHMARK(BM_OpenAgainstBareRead)
    ->Arg(kPages)
    ->Arg(2)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
