// Drawing music glyphs onto a page image, and filling a staff row's metrics.
//
// The page: A4 at 300 dots per inch and 100 % (2485 x 3514 pixels), staves
// 80 pixels high (a 20-pixel space, an 80-pixel em). One iteration draws
// 10,000 glyphs, every glyph number alike, through CGlyphPainter::DrawGlyph:
// as a score's page draws them, staff row by staff row and left to right
// (40 rows of 250 glyphs), and, for comparison, scattered at random over the
// whole page, where nearly every row of every glyph misses the processor's
// caches. Targets in release on one core: at most 20 ms for the 10,000
// glyphs of a page, and at most 200 ns for filling a row's metrics from the
// score.

#include "bench_target.h"
#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/paper_units.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "platform/painter_dc.h"
#include "platform/text_font_sel.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/staff_row.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace
{

constexpr int kGlyphsPerPage = 10000;
constexpr int kResolution = 300;
constexpr int kSpace = 20;

struct Placed {
    int m_nGlyph;
    int m_nX;
    int m_nY;
};

constexpr int kRows = 40;
constexpr int kRowPitch = 85;

// Staff rows of 250 glyphs from left to right, each glyph somewhere about
// its staff.
std::vector<Placed> glyphsByRow(int width, int /*height*/)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> glyph(0, kGlyphCount - 1);
    std::uniform_int_distribution<int> lift(-40, 40);
    const int perRow = kGlyphsPerPage / kRows;
    const int step = (width - 300) / perRow;
    std::vector<Placed> placed;
    placed.reserve(kGlyphsPerPage);
    for (int row = 0; row < kRows; ++row)
        for (int i = 0; i < perRow; ++i)
            placed.push_back({glyph(random), 100 + i * step, 60 + row * kRowPitch + lift(random)});
    return placed;
}

std::vector<Placed> glyphsScattered(int width, int height)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> glyph(0, kGlyphCount - 1);
    std::uniform_int_distribution<int> x(0, width - 200);
    std::uniform_int_distribution<int> y(0, height - 200);
    std::vector<Placed> placed(kGlyphsPerPage);
    for (Placed& p : placed)
        p = {glyph(random), x(random), y(random)};
    return placed;
}

void drawPage(benchmark::State& state, std::vector<Placed> (*arrange)(int, int))
{
    const int width = GetPaperWidth(kPaperA4, kResolution);
    const int height = GetPaperHeight(kPaperA4, kResolution);
    const auto dc = CPainterDC::CreateImageDC(width, height, kResolution);
    const CTextFontSel music(*dc, 0, kSpace, 0, TRANSPARENT);
    CStaffMetrics metrics;
    metrics.Init({{0, 0, width, 4 * kSpace}, 5, 0, false, std::nullopt}, nullptr);
    CGlyphPainter painter(&metrics);
    const std::vector<Placed> glyphs = arrange(width, height);
    for (auto _ : state) {
        for (const Placed& p : glyphs)
            painter.DrawGlyph(*dc, p.m_nX, p.m_nY, p.m_nGlyph, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphsPerPage);
}

void BM_DrawGlyphsOnAnA4Page(benchmark::State& state)
{
    bench::DescribeRun(state, "10,000 glyphs drawn row by row on an A4 page",
                       {bench::TimeAtMost(20, "ms")});
    drawPage(state, glyphsByRow);
}
BENCHMARK(BM_DrawGlyphsOnAnA4Page)->Unit(benchmark::kMillisecond);

void BM_DrawGlyphsScatteredOverAnA4Page(benchmark::State& state)
{
    bench::DescribeRun(state, "10,000 glyphs scattered over an A4 page");
    drawPage(state, glyphsScattered);
}
BENCHMARK(BM_DrawGlyphsScatteredOverAnA4Page)->Unit(benchmark::kMillisecond);

// One page of one system of four staves.
struct OneSystem {
    OneSystem()
    {
        header = NewScoreHeader();
        context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        InsertScorePart(header, context, kSelectNext, "Part", "P");
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext, {100, 100, 2380, 900});
        for (int t = 0; t < 4; ++t)
            InsertStave(context, kSelectNext, {100, static_cast<std::int16_t>(100 + 200 * t), 2380,
                                               static_cast<std::int16_t>(180 + 200 * t)});
    }
    ~OneSystem() { CloseJournal(header); }
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
};

void BM_StaffMetricsFromTheScore(benchmark::State& state)
{
    bench::DescribeRun(state, "a staff row's metrics from the score",
                       {bench::TimeAtMost(200, "ns")});
    const OneSystem score;
    const CScaleRatio zoom{75, 100};
    for (auto _ : state) {
        CStaffMetrics metrics = StaffMetricsOf(score.context, 0, &zoom);
        benchmark::DoNotOptimize(metrics);
    }
}
BENCHMARK(BM_StaffMetricsFromTheScore);

} // namespace
