// Speed of the barline tests on an A4 page engraved by LilyPond at 300 dpi
// (2480 x 3508): three piano systems and two groups of four staves, the
// grouped-systems page of the recognition tests. The page and its truth
// come from the tests' page folder when a test build made them, else they
// are engraved when the program starts. The staff table is filled from the
// truth and the run sets are built outside the timing.
//
// Targets on one core of a release build:
//   the inter-staff step, MergeSpaceBarlines, FindSystemBarlines and
//   FindBracesAndBrackets together                          at most 10 ms
//   VerifyBarlineCandidate over every column run of every
//   staff                                                  at most 10 ms

#include "barline_truth.h"
#include "bench_target.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/barlines/barline_candidates.h"
#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/braces_brackets/braces_brackets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/pages/barlines/system_barlines.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

// The page and its truth, read once.
struct EngravedPage {
    ImageListPtr list;
    nlohmann::json truth;
};

// Reads `folder`/groups-1.tif and its truth; an empty page when either is
// missing.
EngravedPage ReadPage(const std::filesystem::path& folder)
{
    EngravedPage page;
    std::ifstream truth(folder / "groups-1.json");
    if (!truth)
        return page;
    page.truth = nlohmann::json::parse(truth, nullptr, false);
    int code = 0;
    page.list = ImageLoadFile((folder / "groups-1.tif").string().c_str(), &code);
    return page;
}

const EngravedPage& Page()
{
    static const EngravedPage s_page = ReadPage(ORVANTA_RECOGNITION_PAGES);
    return s_page;
}

// The page in recognition: run sets built, staff table filled from the
// truth, barline buffers allocated.
struct AnalysedPage {
    CRecognitionPage analysis;
    PageStaffTable* table = nullptr;
    std::vector<std::int16_t> counts;
    bool ok = false;

    AnalysedPage()
    {
        const EngravedPage& page = Page();
        if (page.list == nullptr || ImageListCount(page.list.get()) < 1)
            return;
        const ImageRecord* image = ImageListGet(page.list.get(), 0);
        SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        analysis.SetResolution(300);
        const auto bytes = static_cast<std::size_t>(analysis.Descriptor().m_nByteSize / 2);
        table = analysis.AllocStaffTable();
        ok = table != nullptr && analysis.AllocBarlineBuffer() != nullptr &&
             analysis.AllocSpaceBarlineBuffer() != nullptr && analysis.RowRuns().Allocate(bytes) &&
             analysis.ColumnRuns().Allocate(bytes) &&
             BuildRowRuns(analysis.Descriptor(), ImageGetBits(image), analysis.RowRuns()) > 0 &&
             BuildColumnRuns(analysis.Descriptor(), ImageGetBits(image), analysis.ColumnRuns()) > 0;
        if (!ok)
            return;
        FillStaffTableFromTruth(analysis, *table, page.truth);
        counts.resize(static_cast<std::size_t>(BarlineCountBufferSize(analysis)));
    }
};

void BM_SpanningBarlinesBracesAndBrackets(benchmark::State& state)
{
    bench::DescribeRun(state, "spanning barlines, braces and brackets of a page",
                       {bench::TimeAtMost(10, "ms")});
    AnalysedPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    const PageStaffTable original = *page.table;
    for (auto _ : state) {
        state.PauseTiming();
        *page.table = original;
        std::memset(static_cast<void*>(page.analysis.BarlineBuffer()), 0, sizeof(PageBarlines));
        std::memset(static_cast<void*>(page.analysis.SpaceBarlineBuffer()), 0, sizeof(PageBarlines));
        state.ResumeTiming();
        FindSpaceBarlines(page.analysis, page.counts, nullptr);
        MergeSpaceBarlines(page.analysis);
        FindSystemBarlines(page.analysis, page.counts);
        benchmark::DoNotOptimize(FindBracesAndBrackets(page.analysis));
    }
    state.counters["staves"] = page.table->Count;
}
BENCHMARK(BM_SpanningBarlinesBracesAndBrackets)->Unit(benchmark::kMillisecond);

void BM_VerifyEveryStaffRun(benchmark::State& state)
{
    bench::DescribeRun(state, "barline check of every staff column run",
                       {bench::TimeAtMost(10, "ms")});
    AnalysedPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    // The runs of every staff at the per-staff scan's threshold.
    std::vector<ColumnRunTable> runs(static_cast<std::size_t>(page.table->Count));
    std::int64_t candidates = 0;
    for (int s = 0; s < page.table->Count; ++s) {
        const StaffRecord& staff = page.table->Staves[s];
        const SRect rect = StaffRectangle(page.analysis, staff);
        MeasureColumns(page.analysis, BarWindow{rect.left, rect.top, rect.right, rect.bottom},
                       page.counts);
        const int threshold = std::max(2 * staff.strokeBase - staff.strokeBase / 8, 2 * staff.LineSpacing);
        candidates += FindColumnRuns(threshold, rect, page.counts.data(), runs[s]) / 2;
    }
    PageBarlines* barlines = page.analysis.BarlineBuffer();
    for (auto _ : state) {
        for (int s = 0; s < page.table->Count; ++s) {
            SetCurrentStaff(*page.table, s);
            page.analysis.ScannedRuns() = runs[s];
            const StaffRecord& staff = page.table->Staves[s];
            const int margin = staff.LineSpacing + staff.strokeBase / 8;
            for (int k = 1; k <= runs[s].Count(); ++k)
                benchmark::DoNotOptimize(VerifyBarlineCandidate(
                    page.analysis, k, barlines->blocks[s], 1, margin, page.counts));
        }
    }
    state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_VerifyEveryStaffRun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
