// Hit testing, the rubber band and one Edit Shape drag step over a page of
// 12 systems of 4 staves, each stave of about 300 records (90 chords of a
// stem and a head, dynamics and barlines). Targets in release on one core:
// HitTestObject at most 3 us, a rubber band over the page at most 1 ms, a
// chord drag step with its limit check at most 10 us.

#include "bench_target.h"
#include "dense_page.h"
#include "geometry/staff_metrics.h"
#include "selection/hit_test.h"
#include "selection/rect_selection.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "selection/selection_marks_clear.h"
#include "store/staff_row.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kChords = 90;
constexpr int kChordStep = 24;

void BM_HitTestObject(benchmark::State& state)
{
    bench::DescribeRun(state, "HitTestObject on a 12-system page", {bench::TimeAtMost(3, "us")});
    DensePage page(kChords, kChordStep);
    page.Select(5, 2);
    const StaveHeader* stave = GetStaveHeader(page.context, 0);
    int n = 0;
    for (auto _ : state) {
        SPoint point = {stave->m_rcStaff.left + 60 + (n % kChords) * kChordStep + 3,
                        stave->m_rcStaff.top + 10};
        benchmark::DoNotOptimize(HitTestObject(*page.score, 0, point));
        ++n;
    }
}
BENCHMARK(BM_HitTestObject);

// A band over records of the last system: every system before it is walked
// first; then the marks are cleared again.
void BM_RubberBand(benchmark::State& state)
{
    bench::DescribeRun(state, "a rubber band over the page", {bench::TimeAtMost(1, "ms")});
    DensePage page(kChords, kChordStep);
    page.Select(0, 0);
    const int top = 100 + (DensePage::kSystems - 1) * DensePage::kSystemHeight;
    for (auto _ : state) {
        LRect band = {100 + 500, top + 5, 100 + 1500, top + 3 * DensePage::kStaveGap + 20};
        benchmark::DoNotOptimize(SelectInRect(*page.score, 0, band, true, kAllVoices));
        LRect cleared{};
        benchmark::DoNotOptimize(CollectDirtyRect(*page.score, 0, &cleared));
    }
}
BENCHMARK(BM_RubberBand)->Unit(benchmark::kMicrosecond);

// One chord grabbed in the middle of a stave and dragged one unit left and
// right, each step with its limit check.
void BM_ShapeDragStep(benchmark::State& state)
{
    bench::DescribeRun(state, "one Edit Shape drag step of a chord", {bench::TimeAtMost(10, "us")});
    DensePage page(kChords, kChordStep);
    page.Select(5, 2);
    const CStaffMetrics metrics = StaffMetricsOf(page.context, 0, nullptr);
    const StaveHeader* stave = GetStaveHeader(page.context, 0);
    const int x = stave->m_rcStaff.left + 60 + 45 * kChordStep + 5;
    const int y = stave->m_rcStaff.top + 10;
    LRect redraw{};
    if (ShapeHitTest(*page.score, x, y, redraw, metrics) == 0) {
        state.SkipWithError("no chord grabbed");
        return;
    }
    bool clamped = false;
    int step = 1;
    for (auto _ : state) {
        step = -step;
        benchmark::DoNotOptimize(
            ShapeDrag(*page.score, x + (step > 0 ? 1 : 0), y, redraw, metrics, clamped));
    }
    page.score->Interaction().Shape().m_nHeldObject = -1;
    page.score->EndEdit(false);
}
BENCHMARK(BM_ShapeDragStep);

} // namespace

BENCHMARK_MAIN();
