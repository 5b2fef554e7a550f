// Ties and slurs drawn and hit-tested, and the text boxes of a page measured.
//
// Curves: 1,000 filled ties and slurs, 100 to 600 pixels long at thicknesses
// 2 to 8, drawn into an image of 1,600 x 1,200 pixels through the device
// context over QPainter; and 100,000 hit tests of points near such curves
// at a tolerance of 3. Texts: a page of ten staves with ten text objects
// each, every box measured in a view's context (the "Caption" style fitted
// to its box). Targets in release on one core: at most 20 ms for the 1,000
// curves, 0.5 µs per hit test, and 5 ms for measuring the page's 100 texts.

#include "bench_score.h"
#include "bench_target.h"
#include "geometry/bezier_curve.h"
#include "platform/painter_dc.h"
#include "store/object_stream.h"
#include "store/text_cursor.h"
#include "store/undo_journal.h"
#include "store/vov_object.h"
#include "view/text_measure.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_view.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kCurves = 1000;
constexpr int kHitTests = 100000;
constexpr int kImageWidth = 1600;
constexpr int kImageHeight = 1200;

struct Drawn {
    BezierCurve curve;
    int thickness;
};

std::vector<Drawn> makeCurves()
{
    std::mt19937 random(28);
    std::uniform_int_distribution<int> length(100, 600);
    std::uniform_int_distribution<int> thickness(2, 8);
    std::uniform_int_distribution<int> x(0, kImageWidth - 620);
    std::uniform_int_distribution<int> y(150, kImageHeight - 150);
    std::uniform_int_distribution<int> rise(-40, 40);
    std::vector<Drawn> curves;
    for (int i = 0; i < kCurves; ++i) {
        Drawn d{};
        d.curve.p0 = {x(random), y(random)};
        d.curve.p3 = {d.curve.p0.x + length(random), d.curve.p0.y + rise(random)};
        CurveControlPoints(d.curve, i % 2 == 0);
        d.thickness = thickness(random);
        curves.push_back(d);
    }
    return curves;
}

void BM_DrawThousandCurves(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 ties and slurs drawn", {bench::TimeAtMost(20, "ms")});
    const std::vector<Drawn> curves = makeCurves();
    const auto dc = CPainterDC::CreateImageDC(kImageWidth, kImageHeight, 96);
    for (auto _ : state) {
        for (const Drawn& d : curves)
            DrawThickCurve(*dc, d.curve, d.thickness, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawThousandCurves)->Unit(benchmark::kMillisecond);

void BM_CurveHitTest(benchmark::State& state)
{
    bench::DescribeRun(state, "hit tests near ties and slurs",
                       {bench::AtLeast("items_per_second", 2e6, "tests/s")});
    const std::vector<Drawn> curves = makeCurves();
    std::mt19937 random(29);
    std::uniform_int_distribution<int> near(-6, 6);
    std::vector<std::pair<int, SPoint>> probes;
    for (int i = 0; i < kHitTests; ++i) {
        const BezierCurve& c = curves[static_cast<std::size_t>(i % kCurves)].curve;
        const int x = c.p0.x + (c.p3.x - c.p0.x) * (i % 97) / 97;
        probes.push_back({i % kCurves, {x, CurveYAtX(x, c, 2) + near(random)}});
    }
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [index, point] : probes)
            hits += CurveHitTest(point, curves[static_cast<std::size_t>(index)].curve, 3);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kHitTests);
}
BENCHMARK(BM_CurveHitTest)->Unit(benchmark::kMillisecond);

class ImageView : public IScoreView
{
public:
    std::unique_ptr<CDC> GetClientDC() override { return CPainterDC::CreateImageDC(64, 64, 96); }
    bool IsMarkingKeyDown() const override { return false; }
};

SRect box(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// One page, one system of ten staves, ten texts in each; every fourth text
// in a style fitted to its box.
struct TextPage {
    TextPage()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext, box(150, 200, 2330, 3000));
        for (int t = 0; t < 10; ++t)
            InsertStave(context, kSelectNext, box(150, 300 + 260 * t, 2330, 300 + 260 * t + 80));
        score = std::make_unique<CScore>(header, context);
        std::vector<TextStyle> styles = score->m_TextStyles.Entries();
        TextStyle fitted = styles[2];
        std::strcpy(fitted.m_szName, "Caption fitted");
        styles.push_back(fitted);
        score->m_TextStyles.SetEntries(styles);
        for (int t = 0; t < 10; ++t) {
            ResetCursor(context, 0);
            SelectScorePart(context, 0, 0);
            SelectPage(context, 0, 0);
            SelectSystem(context, 0, 0);
            SelectStave(context, 0, t);
            for (int n = 0; n < 10; ++n) {
                CTextCursor text(score.get(), 0, -1);
                const int left = 200 + 200 * n;
                const int top = 300 + 260 * t - 60;
                const int at = text.Insert({left, top, left + 180, top + 40}, "\x04\x02"
                                                                              "Andante");
                if (at >= 0 && n % 4 == 0) {
                    text.SetTextAttr(static_cast<int>(styles.size()) - 1);
                    text.GetObject()[18] = 1;
                }
            }
        }
        score->Interaction().AttachView(&view);
    }
    ~TextPage()
    {
        score.reset();
        CloseJournal(header);
    }
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    ImageView view;
    std::unique_ptr<CScore> score;
};

void BM_MeasureAllTexts(benchmark::State& state)
{
    bench::DescribeRun(state, "the 100 text boxes of a page measured",
                       {bench::TimeAtMost(5, "ms")});
    TextPage page;
    for (auto _ : state)
        MeasureAllTexts(*page.score);
}
BENCHMARK(BM_MeasureAllTexts)->Unit(benchmark::kMillisecond);

} // namespace
