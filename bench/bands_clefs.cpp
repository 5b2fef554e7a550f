// Speed of the sign recognition's staff scans on an A4 page engraved by
// LilyPond at 300 dpi (2480 x 3508): an orchestral system of twelve staves,
// the staff-detection page of the recognition tests. The staff table and
// the barlines come from the page's truth; the run sets are built outside
// the timing.
//
// Targets on one core of a release build:
//   RecognizeStartClef on every staff                      at most 2 ms
//   ScanMeasureBands over every measure of the page        at most 5 ms

#include "bench_target.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"
#include "sign_bench_page.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr const char* kPageName = "staves-1";

void BM_StartClefOfEveryStaff(benchmark::State& state)
{
    bench::DescribeRun(state, "start clefs of a 12-staff page", {bench::TimeAtMost(2, "ms")});
    SignPage page(kPageName);
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int s = 0; s < page.table->Count; ++s) {
            const StaffRowSet rows = page.Rows(s);
            SRect rect{};
            found += RecognizeStartClef(page.analysis, rect, page.lists, *rows.m_pStaff, s) != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["staves"] = page.table->Count;
    state.counters["clefs"] = found;
}
BENCHMARK(BM_StartClefOfEveryStaff)->Unit(benchmark::kMillisecond);

void BM_MeasureBandsOfEveryMeasure(benchmark::State& state)
{
    bench::DescribeRun(state, "measure bands of a 12-staff page", {bench::TimeAtMost(5, "ms")});
    SignPage page(kPageName);
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int measures = 0;
    for (auto _ : state) {
        measures = 0;
        for (int s = 0; s < page.table->Count; ++s) {
            const StaffRowSet rows = page.Rows(s);
            for (std::span<std::int16_t> list :
                 {page.lists.m_Strokes, page.lists.m_AboveColumns, page.lists.m_StaffColumns,
                  page.lists.m_BelowColumns})
                RectList(list).Clear();
            for (int m = 1;; ++m) {
                StaffLineSample samples[2];
                MeasureBands bands{};
                if (GetMeasureBands(page.analysis, m, rows, samples, bands,
                                    page.bars[static_cast<std::size_t>(s)]) == 0)
                    break;
                measures += ScanMeasureBands(page.analysis, rows, page.lists, bands);
            }
        }
        benchmark::DoNotOptimize(measures);
    }
    state.counters["measures"] = measures;
}
BENCHMARK(BM_MeasureBandsOfEveryMeasure)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
