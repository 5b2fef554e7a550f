// Speed of the run-length page of the recognition on an A4 page engraved by
// LilyPond at 300 dpi (2480 x 3508): the systems page of the recognition
// tests, as the tests keep it.
//
// Targets on one core of a release build:
//   BuildRowRuns and BuildColumnRuns together      at most 5 ms
//   random FindRunInRow and GetRunAt lookups       at least 20 million a second
//   ProjectRect over a 2400 x 120 staff rectangle  at most 100 us
// The counters report the bytes both run sets hold.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/runs/run_lookup.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

// The engraved page, read once.
const ImageRecord* EngravedPage()
{
    static ImageListPtr s_list = [] {
        int code = 0;
        return ImageLoadFile(ORVANTA_RECOGNITION_PAGES "/systems-1.tif", &code);
    }();
    return s_list != nullptr && ImageListCount(s_list.get()) > 0 ? ImageListGet(s_list.get(), 0)
                                                                 : nullptr;
}

// The page in recognition for the engraved page, with both sets built.
struct BuiltPage {
    CRecognitionPage analysis;
    const std::uint8_t* bits = nullptr;
    bool ok = false;
    BuiltPage()
    {
        const ImageRecord* page = EngravedPage();
        if (page == nullptr)
            return;
        SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(page), ImageGetHeight(page), 0);
        analysis.SetResolution(300);
        bits = ImageGetBits(page);
        const auto bytes = static_cast<std::size_t>(analysis.Descriptor().m_nByteSize / 2);
        ok = analysis.RowRuns().Allocate(bytes) && analysis.ColumnRuns().Allocate(bytes) &&
             BuildRowRuns(analysis.Descriptor(), bits, analysis.RowRuns()) > 0 &&
             BuildColumnRuns(analysis.Descriptor(), bits, analysis.ColumnRuns()) > 0;
    }
};

void BM_BuildRuns(benchmark::State& state)
{
    bench::DescribeRun(state, "row and column runs of an A4 page built",
                       {bench::TimeAtMost(5, "ms")});
    BuiltPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildRowRuns(page.analysis.Descriptor(), page.bits, page.analysis.RowRuns()));
        benchmark::DoNotOptimize(
            BuildColumnRuns(page.analysis.Descriptor(), page.bits, page.analysis.ColumnRuns()));
    }
    state.counters["row_bytes"] = static_cast<double>(page.analysis.RowRuns().Used() * 2);
    state.counters["column_bytes"] = static_cast<double>(page.analysis.ColumnRuns().Used() * 2);
    state.counters["page_bytes"] = static_cast<double>(page.analysis.Descriptor().m_nByteSize);
}
BENCHMARK(BM_BuildRuns)->Unit(benchmark::kMillisecond);

void BM_RandomLookups(benchmark::State& state)
{
    bench::DescribeRun(state, "random run lookups",
                       {bench::AtLeast("items_per_second", 2e7, "lookups/s")});
    BuiltPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    std::mt19937 random(3);
    std::uniform_int_distribution<int> xs(0, page.analysis.Width() - 1);
    std::uniform_int_distribution<int> ys(0, page.analysis.Height() - 1);
    std::vector<std::pair<int, int>> points(4096);
    for (auto& p : points)
        p = {xs(random), ys(random)};
    std::size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = points[i++ & 4095];
        std::int16_t along = static_cast<std::int16_t>(x);
        std::int16_t end = 0;
        benchmark::DoNotOptimize(FindRunInRow(page.analysis, along, end, y));
        std::int16_t down = static_cast<std::int16_t>(y);
        benchmark::DoNotOptimize(GetRunAt(page.analysis, x, down, end));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_RandomLookups);

void BM_ProjectStaffRect(benchmark::State& state)
{
    bench::DescribeRun(state, "projection of a 2400 x 120 staff rectangle",
                       {bench::TimeAtMost(100, "us")});
    BuiltPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    // Across the first staff of the page, its lines in the middle rows.
    const SRect rect{40, 60, 2440, 180};
    std::vector<std::int16_t> counts(2400);
    int mn = 0, mx = 0, mean = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectRect(page.analysis, rect, mn, mx, mean, counts.data(),
                                             PageColumnRuns(page.analysis)));
}
BENCHMARK(BM_ProjectStaffRect)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
