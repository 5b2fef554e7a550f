// The graphical controllers on a dense page: 12 systems of 4 staves, 16
// chords a stave (DensePage), shown at 100 % through the score view's paint
// path into an offscreen image. Targets in release on one core:
// - a paint behind the staves (mode 1) that paints every stave's velocity
//   image afresh: at most 25 ms;
// - the same paint with the images cached: at most 5 ms more than the
//   paint without controllers (both are measured; compare them);
// - one drag step in a tempo window over a system: at most 100 us;
// - a velocity commit of one stave (the stave edit with its undo step, the
//   notes shifted, the stave's controller reloaded): at most 5 ms.

#include "dense_page.h"
#include "midi/playback/ct_manager.h"
#include "midi/playback/score_graphical_controllers.h"
#include "platform/painter_dc.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "view/page_renderer.h"
#include "view/page_view.h"
#include "view/score_renderer.h"
#include "view/zoom_table.h"
#include "vovdoc/emf_doc.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kChords = 16;
constexpr int kChordStep = 130;
constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kZoom100 = 9;
constexpr std::uint8_t kHidden = 0x10;
constexpr std::uint8_t kVelocityBehind = 0x11;

// Every score object made while it lives has the graphical controllers.
struct ControllersInstalled {
    ControllersInstalled() : previous(SetScoreControllersFactory(GraphicalControllersFactory())) {}
    ~ControllersInstalled() { SetScoreControllersFactory(previous); }
    ScoreControllersFactory previous;
};

struct PaintedPage {
    PaintedPage() : image(kPageWidth, kPageHeight, QImage::Format_ARGB32_Premultiplied)
    {
        ResetCursor(page.context, 0);
        SelectScorePart(page.context, 0, 0);
        SelectPage(page.context, 0, 0);
        // The page takes its format from the score part: A4 high as well.
        GetEffectivePageFormat(page.context, 0)->m_awWords[7] = kPageHeight;
        LastZoomIndex() = kZoom100;
        view = std::make_unique<CPageView>(*page.score, pages, staves);
        view->Layout({kPageWidth, kPageHeight});
        image.fill(Qt::white);
    }
    // Paints the page as the view's paint does, the controllers told of
    // the display first.
    void Paint(std::uint8_t display)
    {
        staves.m_Options.m_bControllers = display;
        page.score->PrepareControllers(display, false, nullptr, nullptr);
        CPainterDC dc(image);
        view->Paint(dc, {0, 0, kPageWidth, kPageHeight});
    }
    CGrCtManager& Manager() { return *ManagerOf(*page.score); }

    ControllersInstalled installed;
    DensePage page{kChords, kChordStep};
    CScoreRenderer staves{*page.score};
    CPageRenderer pages{*page.score, staves};
    std::unique_ptr<CPageView> view;
    QImage image;
};

void BM_PaintBehindStavesImagesBuilt(benchmark::State& state)
{
    PaintedPage painted;
    painted.Paint(kVelocityBehind);
    for (auto _ : state) {
        painted.Manager().DeleteImages();
        painted.Paint(kVelocityBehind);
    }
    state.counters["images"] = painted.Manager().ImageCount();
    state.counters["target_ms"] = 25;
}
BENCHMARK(BM_PaintBehindStavesImagesBuilt)->Unit(benchmark::kMillisecond);

// Mode 1 with the images cached against no controllers at all: the
// difference is the target (at most 5 ms).
void BM_PaintBehindStaves(benchmark::State& state)
{
    PaintedPage painted;
    const std::uint8_t display = state.range(0) != 0 ? kVelocityBehind : kHidden;
    painted.Paint(display);
    for (auto _ : state)
        painted.Paint(display);
    state.SetLabel(state.range(0) != 0 ? "images cached" : "no controllers");
}
BENCHMARK(BM_PaintBehindStaves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A tempo window over a system 1100 pixels wide: one drag step with Shift
// down (a staircase over 40 columns), back and forth.
void BM_TempoDragStep(benchmark::State& state)
{
    CGrCtGraph graph;
    graph.SetXEditMode(true);
    graph.SetValueLock(true);
    graph.Curve().SetRanges(0, 2280, 30, 200);
    graph.Curve().m_nStartValue = 120;
    graph.SetValueScale(1, 100, 200);
    graph.SetXScale(1, 100, 0);
    graph.Resize(1100, 100);
    for (int x = 0; x < 2280; x += 57)
        graph.Curve().AddPoint(x, 60 + x % 100, 0);
    graph.ButtonDown(500, 50, true);
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        graph.DragEdit(turn % 2 != 0 ? 540 : 500, turn % 2 != 0 ? 20 : 80, true);
    }
    state.counters["target_us"] = 100;
}
BENCHMARK(BM_TempoDragStep)->Unit(benchmark::kMicrosecond);

// The velocity commit of one stave of the page, as the window's commit
// makes it: one stave edit around applying the stave's bars with the MIDI
// refresh and reloading the stave's controller.
void BM_VelocityCommit(benchmark::State& state)
{
    ControllersInstalled installed;
    CEMFDoc doc;
    if (!doc.CreateScore()) {
        state.SkipWithError("no score");
        return;
    }
    CScore& score = *doc.GetScore();
    ScoreHeader* header = doc.GetHeader();
    ScoreContext* context = score.GetContext();
    context->m_Format.m_awWords[0] = 1;
    context->m_Format.m_awWords[6] = kPageWidth;
    context->m_Format.m_awWords[7] = kPageHeight;
    InsertScorePart(header, context, kSelectNext, "Part", "P");
    DensePage::Fill(header, context, kChords, kChordStep);
    InitUndoBaseline(header);
    const ScorePos key = MakeScorePos(0, 0, 5, 2);
    score.CheckScorePos(key, 0);
    CGrCtVelocityWnd window(nullptr, &doc, key);
    window.Configure(GetScoreCursor(context, 0)->m_pStave);
    CGrCtManager& manager = *ManagerOf(score);
    int turn = 0;
    int changed = 0;
    for (auto _ : state) {
        for (GraphPoint& point : window.Curve().Points())
            point.value = ++turn % 2 != 0 ? 100 : 60;
        window.SetModified(true);
        score.CheckScorePos(key, 0);
        score.BeginEdit(512);
        changed += manager.ApplyWindow(window, true, nullptr, true) ? 1 : 0;
        score.SetControllerPosition(0);
        score.EndEdit(true);
    }
    state.counters["applied"] = changed;
    state.counters["undo_steps"] = CanUndo(header);
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_VelocityCommit)->Unit(benchmark::kMillisecond);

} // namespace
