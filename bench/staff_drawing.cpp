// Drawing the staff rows of a dense page through the staff dispatcher.
//
// The page: A4 at 300 dots per inch, twelve systems of one staff 80 units
// high (a space of 20), each row holding a clef, a key of three sharps, ten
// barlines with voltas and measure numbers, four dynamics, two hairpins, two
// trills, a pedal line with a release point and forty chords with a lyric
// line joined by hyphens and an extender. One iteration draws the twelve
// rows into an image cleared beforehand (the clearing is not timed), at
// 100 % and at 25 %. Targets in release on one core: at most 10 ms a page at
// 100 % and 3 ms at 25 %.
//
// A third run draws the page with a clip that holds none of its records and
// counts the heap allocations: records outside the clip allocate nothing, so
// what is left is the fixed cost of a row (its fonts), reported per row.
//
// Figures taken before the renderer drew the notation itself left the
// chords out: the dispatcher draws them now, as the view's did.

#include "bench_target.h"
#include "counted_heap.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "platform/painter_dc.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/object_stream.h"
#include "store/pedal_group.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/staff_row.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "view/score_renderer.h"
#include "vovdoc/score_object.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace
{

constexpr int kSystems = 12;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kStaffLeft = 150;
constexpr int kStaffWidth = 2180;
constexpr int kStaffHeight = 80;
constexpr int kFirstStaff = 250;
constexpr int kPitch = 270;
constexpr int kChords = 40;
constexpr int kBarlines = 10;

SRect rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

struct DensePage {
    DensePage()
    {
        header = NewScoreHeader();
        context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        InsertScorePart(header, context, kSelectNext, "Part", "P");
        InsertPage(header, context, kSelectNext);
        for (int s = 0; s < kSystems; ++s) {
            const int top = kFirstStaff + s * kPitch;
            InsertSystem(header, context, kSelectNext,
                         rect(kStaffLeft, top, kStaffLeft + kStaffWidth, top + kStaffHeight));
            InsertStave(context, kSelectNext,
                        rect(kStaffLeft, top, kStaffLeft + kStaffWidth, top + kStaffHeight));
        }
        score = std::make_unique<CScore>(header, context);
        for (int s = 0; s < kSystems; ++s)
            fill(s);
        SelectRow(0, 0);
    }
    ~DensePage()
    {
        score.reset();
        CloseJournal(header);
    }

    void SelectRow(int cursor, int system)
    {
        ResetCursor(context, cursor);
        SelectScorePart(context, cursor, 0);
        SelectPage(context, cursor, 0);
        SelectSystem(context, cursor, system);
        SelectStave(context, cursor, 0);
    }

    std::uint8_t* add(int type, SRect box)
    {
        GoToObject(context, 1, GetStaveHeader(context, 1)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 1, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = box;
        return record;
    }

    void fill(int system)
    {
        SelectRow(1, system);
        add(OT_CLEF, rect(10, -25, 60, 110))[16] = 1;
        std::uint8_t* key = add(OT_KYSG, rect(70, -10, 140, 80));
        key[20] = 16;
        key[21] = 3;
        key[22] = 1;
        const int measure = kStaffWidth / kBarlines;
        for (int b = 0; b < kBarlines; ++b) {
            auto* bar = reinterpret_cast<BarlineRecord*>(
                add(OT_BARL, rect((b + 1) * measure - 8, 0, (b + 1) * measure, kStaffHeight)));
            bar->m_bKind = static_cast<std::uint8_t>(b == kBarlines - 1 ? 132 : 129);
            bar->m_nMeasure = static_cast<std::int16_t>(system * kBarlines + b + 1);
            if (b % 4 == 2) {
                bar->m_bRepeats = 0x01;
                bar->m_bRepeatValue = 2;
            }
        }
        for (int d = 0; d < 4; ++d)
            add(OT_DYNS, rect(200 + d * 500, 100, 260 + d * 500, 130))[16] =
                static_cast<std::uint8_t>(5 + d);
        add(OT_DYNA, rect(300, 100, 600, 130))[18] = 1;
        add(OT_DYNA, rect(1300, 100, 1600, 130))[18] = 2;
        add(OT_TRIL, rect(400, -50, 700, -30))[18] = 1;
        add(OT_TRIL, rect(1500, -50, 1900, -30))[18] = 2;
        const int step = (kStaffWidth - 100) / kChords;
        for (int c = 0; c < kChords; ++c) {
            const int x = 100 + c * step;
            add(OT_VRTE, rect(x, 0, x + 16, kStaffHeight));
            const int chord = GetObjectOffset(context, 1);
            CFormattedText text;
            text.SetLine(0, c % 5 == 4 ? "" : "la", c % 5 == 3 ? kKindExtender : kKindHyphen);
            CChordCursor(score.get(), 1, chord).SetLyric(text.GetText().c_str());
        }
        SelectRow(0, system);
        CPedalGroup pedal(score.get(), 0);
        const int top = kFirstStaff + system * kPitch;
        pedal.Insert({kStaffLeft + 100, top + 140, kStaffLeft + 900, top + 170}, 16);
        pedal.EditAt(kStaffLeft + 500, top + 150);
    }

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;
};

void drawPage(DensePage& page, CScoreRenderer& renderer, CDC& dc, const CScaleRatio& ratio)
{
    for (int s = 0; s < kSystems; ++s) {
        page.SelectRow(1, s);
        CStaffMetrics metrics = StaffMetricsOf(page.context, 1, &ratio);
        renderer.DrawStaffObjects(1, &dc, &metrics);
    }
}

void BM_DrawDensePage(benchmark::State& state)
{
    bench::DescribeRun(
        state, "a dense page's staff rows drawn at " + std::to_string(state.range(0)) + " %",
        {bench::TimeAtMost(state.range(0) == 100 ? 10 : 3, "ms")});
    DensePage page;
    CScoreRenderer renderer(*page.score);
    const CScaleRatio ratio{static_cast<int>(state.range(0)), 100};
    QImage image(ratio.Scale(kPageWidth), ratio.Scale(kPageHeight),
                 QImage::Format_ARGB32_Premultiplied);
    const LRect page_{0, 0, image.width(), image.height()};
    // One context for the run, as a view's paint keeps one for its pages;
    // the page is cleared through it between the timed draws.
    CPainterDC dc(image);
    for (auto _ : state) {
        state.PauseTiming();
        dc.FillSolidRect(page_, RGB(255, 255, 255));
        state.ResumeTiming();
        drawPage(page, renderer, dc, ratio);
    }
}
BENCHMARK(BM_DrawDensePage)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

// The same with a new context for every page, as each paint of a view makes
// one: the fonts are realised again for each.
void BM_DrawDensePageWithANewContext(benchmark::State& state)
{
    bench::DescribeRun(state,
                       "the same with a new context, at " + std::to_string(state.range(0)) + " %",
                       {bench::TimeAtMost(state.range(0) == 100 ? 10 : 3, "ms")});
    DensePage page;
    CScoreRenderer renderer(*page.score);
    const CScaleRatio ratio{static_cast<int>(state.range(0)), 100};
    QImage image(ratio.Scale(kPageWidth), ratio.Scale(kPageHeight),
                 QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        CPainterDC dc(image);
        drawPage(page, renderer, dc, ratio);
    }
}
BENCHMARK(BM_DrawDensePageWithANewContext)->Arg(100)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_DrawDensePageOutsideTheClip(benchmark::State& state)
{
    bench::DescribeRun(state, "a dense page drawn outside the clip");
    DensePage page;
    CScoreRenderer renderer(*page.score);
    const CScaleRatio ratio{1, 1};
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    CPainterDC dc(image);
    // A corner of the page that no record reaches.
    dc.IntersectClipRect({kPageWidth - 40, kPageHeight - 40, kPageWidth, kPageHeight});
    long allocations = 0;
    long pages = 0;
    for (auto _ : state) {
        counted_heap::ResetAllocations();
        counted_heap::SetCounting(true);
        drawPage(page, renderer, dc, ratio);
        counted_heap::SetCounting(false);
        allocations += counted_heap::Allocations();
        ++pages;
    }
    state.counters["allocations_per_row"] =
        static_cast<double>(allocations) / static_cast<double>(pages * kSystems);
}
BENCHMARK(BM_DrawDensePageOutsideTheClip)->Unit(benchmark::kMicrosecond);

} // namespace
