// The graphical controllers on a dense page: 12 systems of 4 staves, 16
// chords a stave (DensePage), shown at 100 % through the score view's paint
// path into an offscreen image. Targets in release on one core:
// - a paint behind the staves (mode 1) that paints every stave's velocity
//   image afresh: at most 25 ms;
// - the same paint with the images cached: at most 5 ms more than the
//   paint without controllers (both are measured; compare them);
// - one drag step in a tempo window over a system: at most 100 us;
// - a velocity commit of one stave through its window's Commit (the stave
//   edit with its undo step, the notes shifted, the stave's controller
//   reloaded): at most 5 ms.
//
// Figures of the paints taken before the renderer drew the notation itself
// left the chords out: the page's renderer draws them now, as the view's
// did.

#include "bench_run.h"
#include "bench_target.h"
#include "dense_page.h"
#include "midi/playback/controller_view_paint.h"
#include "midi/playback/ct_manager.h"
#include "midi/playback/score_graphical_controllers.h"
#include "platform/painter_dc.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "view/page_renderer.h"
#include "view/page_view.h"
#include "view/score_renderer.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"
#include "vovdoc/emf_doc.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdlib>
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
    bench::DescribeRun(state, "a page painted with its velocity images made afresh",
                       {bench::TimeAtMost(25, "ms")});
    PaintedPage painted;
    painted.Paint(kVelocityBehind);
    for (auto _ : state) {
        painted.Manager().DeleteImages();
        painted.Paint(kVelocityBehind);
    }
    state.counters["images"] = painted.Manager().ImageCount();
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
    if (state.range(0) != 0)
        bench::DescribeRun(state, "a page painted with its velocity images cached",
                           {bench::TimeAtMostAbove("BM_PaintBehindStaves/0", 5, "ms")});
    else
        bench::DescribeRun(state, "a page painted without controllers");
}
BENCHMARK(BM_PaintBehindStaves)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A tempo window over a system 1100 pixels wide: one drag step with Shift
// down (a staircase over 40 columns), back and forth.
void BM_TempoDragStep(benchmark::State& state)
{
    bench::DescribeRun(state, "one drag step in a tempo window", {bench::TimeAtMost(100, "us")});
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
}
BENCHMARK(BM_TempoDragStep)->Unit(benchmark::kMicrosecond);

// The velocity commit of one stave of the page as a release in its window
// makes it: the score view shows the velocity lines, the manager's window
// over the first stave gets its bars changed, and the window's own Commit
// runs (one stave edit with its undo step, the changed windows applied with
// the MIDI refresh, the stave's controllers reloaded).
void BM_VelocityCommit(benchmark::State& state)
{
    bench::DescribeRun(state, "a velocity commit of one stave", {bench::TimeAtMost(5, "ms")});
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
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    LastZoomIndex() = kZoom100;
    std::uint32_t modes = 0;
    CEMFView view(doc, &modes);
    CControllerViewPaint paint(view, doc);
    view.PageView().m_pControllers = &paint;
    view.Staves().m_Options.m_bControllers =
        static_cast<std::uint8_t>(kControllerModeLines | kControllerKindVelocity);
    view.resize(1200, 900);
    view.show();
    view.OnUpdate(0);
    // The windows come with the work the paint posts.
    view.viewport()->grab();
    QCoreApplication::sendPostedEvents();
    const ControllerKey key =
        MakeScorePos(0, 0, 0, 0) | static_cast<ControllerKey>(view.PageView().m_nCursor) << 30;
    CGrCtStaveGraph* graph = ManagerOf(score)->Graph(key);
    if (graph == nullptr) {
        state.SkipWithError("no velocity window over the first stave");
        return;
    }
    int turn = 0;
    int committed = 0;
    for (auto _ : state) {
        for (GraphPoint& point : graph->Curve().Points())
            point.value = ++turn % 2 != 0 ? 100 : 60;
        graph->SetModified(true);
        graph->Commit();
        committed += graph->IsModified() ? 0 : 1;
    }
    // Every commit went into the score (its window is unmodified after it).
    state.counters["committed"] = committed;
    state.counters["points"] = static_cast<double>(graph->Curve().Points().size());
    state.counters["undo_steps"] = CanUndo(header);
    view.PageView().m_pControllers = nullptr;
}
BENCHMARK(BM_VelocityCommit)->Unit(benchmark::kMillisecond);

} // namespace

// The velocity commit's window is a widget: a widgets application.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
