// Hit testing, the rubber band and one Edit Shape drag step over a page of
// 12 systems of 4 staves, each stave of about 300 records (90 chords of a
// stem and a head, dynamics and barlines). Targets in release on one core:
// HitTestObject at most 3 us, a rubber band over the page at most 1 ms, a
// chord drag step with its limit check at most 10 us.

#include "bench_score.h"
#include "geometry/staff_metrics.h"
#include "selection/hit_test.h"
#include "selection/rect_selection.h"
#include "selection/shape_drag.h"
#include "selection/shape_hit_test.h"
#include "selection/shape_kinds.h"
#include "selection/selection_marks_clear.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/staff_row.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kChords = 90;
constexpr int kChordStep = 24;
constexpr int kStaveHeight = 40;
constexpr int kStaveGap = 60;
constexpr int kSystemHeight = kStaves * kStaveGap + 40;

struct HitPage {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;

    HitPage()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const auto top = static_cast<std::int16_t>(100 + s * kSystemHeight);
            InsertSystem(header, context, kSelectNext,
                         {100, top, 2380, static_cast<std::int16_t>(top + kSystemHeight - 40)});
            for (int n = 0; n < kStaves; ++n) {
                const auto y = static_cast<std::int16_t>(top + n * kStaveGap);
                InsertStave(context, kSelectNext,
                            {100, y, 2380, static_cast<std::int16_t>(y + kStaveHeight)});
                FirstObject(context, 0);
                fillStave();
            }
        }
        score = std::make_unique<CScore>(header, context);
        score->m_ShapeState.m_nState = kShapeArmed;
    }
    ~HitPage()
    {
        score.reset();
        CloseJournal(header);
    }
    HitPage(const HitPage&) = delete;
    HitPage& operator=(const HitPage&) = delete;

    std::uint8_t* add(int type, int x, int width, int top, int bottom)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            reinterpret_cast<VovObject*>(record)->m_rcBox = {
                static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
                static_cast<std::int16_t>(x + width), static_cast<std::int16_t>(bottom)};
        return record;
    }

    void fillStave()
    {
        add(OT_CLEF, 10, 20, 0, 40)[16] = 1;
        for (int c = 0; c < kChords; ++c) {
            const int x = 60 + c * kChordStep;
            if (c > 0 && c % 10 == 0)
                add(OT_BARL, x - 6, 2, 0, 40);
            add(OT_VRTE, x, 12, 0, 40)[16] = 1;
            std::uint8_t* stem = add(OT_STEM, x, 10, 0, 30);
            stem[18] = static_cast<std::uint8_t>(kStemUp | 0x10);
            add(OT_NOTE, 0, 0, 0, 0)[9] = 132;
            if (c % 4 == 0)
                add(OT_DYNS, x + 12, 10, -30, -20);
        }
    }
    // Cursor 0 on the stave of system s.
    void select(int system, int stave)
    {
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, system);
        SelectStave(context, 0, stave);
    }
};

void BM_HitTestObject(benchmark::State& state)
{
    HitPage page;
    page.select(5, 2);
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
    HitPage page;
    page.select(0, 0);
    const int top = 100 + (kSystems - 1) * kSystemHeight;
    for (auto _ : state) {
        LRect band = {100 + 500, top + 5, 100 + 1500, top + 3 * kStaveGap + 20};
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
    HitPage page;
    page.select(5, 2);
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
    page.score->m_ShapeState.m_nHeldObject = -1;
    page.score->EndEdit(false);
}
BENCHMARK(BM_ShapeDragStep);

} // namespace

BENCHMARK_MAIN();
