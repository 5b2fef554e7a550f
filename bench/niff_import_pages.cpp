// Importing NIFF files of as many staves as a score holds: 1 to 64 pages of
// 36 systems of 36 empty staves, written by the program's own export and
// imported into a fresh document bound to its MIDI document, as File >
// Import does. The import must take time in step with the file: processor
// time a stave within 1.5 times of the one-page file's from 1 to 64 pages,
// and the 64-page file (82,944 staves) in under 5 s, release, one core.

#include "bench_target.h"
#include "niff_import_each_run.h"
#include "niff/export/niff_export.h"
#include "niff/import/niff_import.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace
{

// The score store's capacities: systems a page, staves a system.
constexpr int kSystems = 36;
constexpr int kStaves = 36;
// Each stave 20 units high with 5 between: the page's 1,296 staves take
// 32,400 units of its height, which the page format's 16-bit words hold.
constexpr int kStaveHeight = 20;
constexpr int kStavePitch = 25;
constexpr int kPageWidth = 2400;
constexpr int kPageHeight = 32700;
constexpr int kLeft = 100;
constexpr int kRight = 2300;
constexpr int kTop = 100;

void require(bool made, const char* what)
{
    if (made)
        return;
    std::fprintf(stderr, "the bench score's %s could not be made\n", what);
    std::abort();
}

std::string folder()
{
    const std::filesystem::path made =
        std::filesystem::temp_directory_path() / "orvanta_bench_niff_pages";
    std::filesystem::create_directories(made);
    return made.string();
}

// Writes the file of `pages` pages of empty staves; its path.
std::string writeEmptyStaves(int pages)
{
    // A score of one score part is written to the path itself.
    const std::string path = folder() + "/empty_" + std::to_string(pages) + ".nif";
    CEMFDoc doc;
    require(doc.CreateScore(), "document");
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = doc.GetScore()->GetContext();
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = kPageWidth;
    context->m_Format.m_awWords[7] = kPageHeight;
    UnselectScorePart(context, 0);
    require(InsertScorePart(header, context, 0, "Part", "P") != 0, "score part");
    SystemStaffTable& master = context->m_aCursors[0].m_pScorePart->m_Master;
    master.m_nDefined = 1;
    master.m_nCount = kStaves;
    for (int t = 0; t < kStaves; ++t) {
        master.m_aEntries[t].m_bPart = std::uint8_t(t);
        master.m_aEntries[t].m_bStaveSlot = std::uint8_t(t);
    }
    for (int page = 0; page < pages; ++page) {
        UnselectSystem(context, 0);
        require(InsertPage(header, context, page == 0 ? 0 : kSelectNext) != 0, "page");
        for (int s = 0; s < kSystems; ++s) {
            const int top = kTop + s * kStaves * kStavePitch;
            UnselectStave(context, 0);
            require(InsertSystem(header, context, s == 0 ? 0 : kSelectNext,
                                 {kLeft, std::int16_t(top), kRight,
                                  std::int16_t(top + kStaves * kStavePitch)}) != 0,
                    "system");
            for (int t = 0; t < kStaves; ++t) {
                const int y = top + t * kStavePitch;
                require(InsertStave(
                            context, t == 0 ? 0 : kSelectNext,
                            {kLeft, std::int16_t(y), kRight, std::int16_t(y + kStaveHeight)}) != 0,
                        "stave");
            }
        }
    }
    ResetCursor(context, 0);
    CNiffExport exporter(*doc.GetScore());
    require(exporter.ExportParts(path, true, false, false, false) == 0, "file");
    return path;
}

// The file of `pages` pages, written once a run.
const std::string& emptyStavesFile(int pages)
{
    static std::map<int, std::string> files;
    auto found = files.find(pages);
    if (found == files.end())
        found = files.emplace(pages, writeEmptyStaves(pages)).first;
    return found->second;
}

// The largest file's import, processor time on one core (s).
constexpr double kLargestFileSeconds = 5;
// How far the time a stave may grow over the one-page file's.
constexpr double kPerStaveGrowth = 1.5;
// The pages of the largest file the score store holds, and of the file
// every other is compared with.
constexpr int kMostPages = 64;
constexpr int kReferencePages = 1;

void BM_NiffImportEmptyStaves(benchmark::State& state)
{
    const int pages = int(state.range(0));
    const std::string what = "a NIFF file of " + std::to_string(pages) +
                             (pages == 1 ? " page" : " pages") + " of empty staves imported";
    // Each file's time a stave, against the one-page file's.
    const bench::STarget perStave{"us_per_stave", "<=",
                                  bench::TargetNumber(kPerStaveGrowth) +
                                      " x BM_NiffImportEmptyStaves/" +
                                      std::to_string(kReferencePages)};
    if (pages == kReferencePages)
        bench::DescribeRunByCounter(state, what, "us_per_stave", "us");
    else if (pages == kMostPages)
        bench::DescribeRun(state, what, {bench::TimeAtMost(kLargestFileSeconds, "s"), perStave});
    else
        bench::DescribeRun(state, what, {perStave});
    const std::string& file = emptyStavesFile(pages);
    ImportNiffEachIteration(state, file);
    const double staves = double(pages) * kSystems * kStaves;
    state.counters["file_bytes"] = double(std::filesystem::file_size(file));
    state.counters["us_per_stave"] = benchmark::Counter(
        staves * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The test build's smoke pass imports one page.
BENCHMARK(BM_NiffImportEmptyStaves)
    ->Arg(kReferencePages)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Arg(kMostPages)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
