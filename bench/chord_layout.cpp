// The note column layout and the drawing of chords, beams, ties and slurs
// on a dense page.
//
// The page: A4 at 300 dots per inch, twelve systems of one staff 80 units
// high (a space of 20), each holding fifty chords in beam groups of four
// (600 chords in 150 groups): eighths and sixteenths on changing pitches,
// every third note with an accidental, every fifth dotted, a tie from each
// group's second note to its third (on one pitch), and a slur over each
// group. The layout run lays out every chord again (its stems, heads,
// accidental columns and beam group); the drawing run draws the twelve rows
// at 100 % into an image cleared beforehand (the clearing is not timed).
// Targets in release on one core: at most 3 ms for the layout of all the
// chords, at most 8 ms for the drawing.

#include "beamed_chords.h"
#include "bench_target.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "layout/note_column_layout.h"
#include "platform/painter_dc.h"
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
#include <vector>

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
constexpr int kChords = 50;

SRect rect(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

struct ChordPage {
    ChordPage()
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
        // The boxes the drawing works from.
        layoutAll();
    }
    ~ChordPage()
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

    void fill(int system)
    {
        SelectRow(1, system);
        const int step = (kStaffWidth - 100) / kChords;
        CBeamedChordWriter writer(context, 1, kStaffHeight);
        m_aChords.push_back(writer.Write(100, step, kChords, system * 100 + 1));
    }

    int layoutAll()
    {
        int laid = 0;
        for (int s = 0; s < kSystems; ++s) {
            SelectRow(0, s);
            for (int chord : m_aChords[static_cast<std::size_t>(s)])
                laid += LayoutNoteColumn(*score, chord, kColumnRelayout, 0, 0) >= 0 ? 1 : 0;
        }
        return laid;
    }

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CScore> score;
    std::vector<std::vector<int>> m_aChords;
};

void BM_LayoutEveryChord(benchmark::State& state)
{
    bench::DescribeRun(state, "600 chords of a page laid out", {bench::TimeAtMost(3, "ms")});
    ChordPage page;
    int laid = 0;
    for (auto _ : state)
        laid = page.layoutAll();
    state.counters["chords"] = laid;
}
BENCHMARK(BM_LayoutEveryChord)->Unit(benchmark::kMillisecond);

void BM_DrawChordsBeamsTiesAndSlurs(benchmark::State& state)
{
    bench::DescribeRun(state, "600 chords with beams, ties and slurs drawn",
                       {bench::TimeAtMost(8, "ms")});
    ChordPage page;
    CScoreRenderer renderer(*page.score);
    const CScaleRatio ratio{1, 1};
    QImage image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied);
    const LRect whole{0, 0, image.width(), image.height()};
    CPainterDC dc(image);
    for (auto _ : state) {
        state.PauseTiming();
        dc.FillSolidRect(whole, RGB(255, 255, 255));
        state.ResumeTiming();
        for (int s = 0; s < kSystems; ++s) {
            page.SelectRow(1, s);
            CStaffMetrics metrics = StaffMetricsOf(page.context, 1, &ratio);
            renderer.DrawStaffObjects(1, &dc, &metrics);
        }
    }
}
BENCHMARK(BM_DrawChordsBeamsTiesAndSlurs)->Unit(benchmark::kMillisecond);

} // namespace
