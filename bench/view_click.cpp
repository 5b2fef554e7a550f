// Mouse editing on a dense page (12 systems of 4 staves, 150 records a
// stave) at 100 %, with the chord layout the program installs. Targets in
// release on one core: the drag of 24 marked chords in the 4 staves of a
// system, one move step at most 200 us and its drop at most 2 ms; in the
// score view, a Select click from the press to the marks set and the area
// to repaint asked for at most 300 us, and the pointer moving onto another
// staff at most 50 us, the painting that follows aside.

#include "bench_run.h"
#include "bench_target.h"
#include "dense_page.h"
#include "vov_bench_score.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "geometry/scale_ratio.h"
#include "layout/host_placement.h"
#include "store/score_cursor.h"
#include "view/ui/emf_view.h"
#include "view/zoom_table.h"
#include "vovdoc/drag_tracker.h"
#include "vovdoc/emf_doc.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace
{

// 44 chords a stave make 150 records with the clef, barlines, dynamics and
// the stream's two ends.
constexpr int kChords = 44;
constexpr int kChordStep = 48;
// The system whose chords are dragged, and the first and count of the marked
// chords of each of its staves.
constexpr int kDragSystem = 5;
constexpr int kFirstMarked = 20;
constexpr int kMarkedPerStave = 6;
// A drop that carries every marked chord past the dynamics mark after it.
constexpr int kDropDistance = 20;

// The page with its chords laid out as the program lays them out.
struct ClickPage : DensePage {
    CScorePlacementScope placement;
    CScaleRatio ratio{1, 1};

    ClickPage() : DensePage(kChords, kChordStep) { InitUndoBaseline(header); }

    // Marks the chords of the drag system's staves; cursor 0 on its first
    // stave. The page point of the first marked chord's stem.
    SPoint MarkDragChords()
    {
        for (int stave = 0; stave < kStaves; ++stave) {
            Select(kDragSystem, stave);
            const int first = ChordX(kFirstMarked);
            const int last = ChordX(kFirstMarked + kMarkedPerStave - 1);
            std::uint8_t* stream = GetObjectStream(context, 0);
            const StaveHeader* stave0 = GetStaveHeader(context, 0);
            for (int at = 0; at < stave0->m_nUsed; at += stream[at + 4]) {
                auto* record = reinterpret_cast<VovObject*>(stream + at);
                if (HasTag(record, "vrte") && record->m_rcBox.left >= first &&
                    record->m_rcBox.left <= last)
                    record->m_bFlags |= kObjSelected;
            }
        }
        Select(kDragSystem, 0);
        const StaveHeader* stave = GetStaveHeader(context, 0);
        return {stave->m_rcStaff.left + ChordX(kFirstMarked) + 5, stave->m_rcStaff.top + 10};
    }
};

// One mouse move of the 24 chords, a unit right and back left in turn.
void BM_TrackerMoveStep(benchmark::State& state)
{
    bench::DescribeRun(state, "one move step of a drag of 24 marked chords",
                       {bench::TimeAtMost(200, "us")});
    ClickPage page;
    const SPoint down = page.MarkDragChords();
    CDragTracker& tracker = page.score->Interaction().DragTracker();
    if (!tracker.Begin(*page.score, down.x, down.y, nullptr) || tracker.Items().size() != 24) {
        state.SkipWithError("the 24 marked chords were not collected");
        return;
    }
    int step = 1;
    for (auto _ : state) {
        step = -step;
        LRect rect{};
        benchmark::DoNotOptimize(
            tracker.Move(*page.score, down.x + (step > 0 ? 1 : 0), down.y, &rect, &page.ratio));
    }
    tracker.Drop(*page.score, down.x, nullptr, &page.ratio);
}
BENCHMARK(BM_TrackerMoveStep)->Unit(benchmark::kMicrosecond);

// The drop of the 24 chords moved past the dynamics after them: each found
// again, settled into its stream and the system's edit committed. The press,
// the move and the undo that gives the page back for the next round are not
// timed.
void BM_TrackerDrop(benchmark::State& state)
{
    bench::DescribeRun(state, "the drop of a drag of 24 marked chords",
                       {bench::TimeAtMost(2, "ms")});
    ClickPage page;
    const SPoint down = page.MarkDragChords();
    CDragTracker& tracker = page.score->Interaction().DragTracker();
    for (auto _ : state) {
        state.PauseTiming();
        page.Select(kDragSystem, 0);
        if (!tracker.Begin(*page.score, down.x, down.y, nullptr)) {
            state.SkipWithError("nothing collected");
            return;
        }
        tracker.Move(*page.score, down.x + kDropDistance, down.y, nullptr, &page.ratio);
        LRect rect{};
        state.ResumeTiming();
        tracker.Drop(*page.score, down.x + kDropDistance, &rect, &page.ratio);
        benchmark::DoNotOptimize(rect);
        state.PauseTiming();
        Undo(page.header, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrackerDrop)->Unit(benchmark::kMicrosecond);

// The dense page in a score view window at 100 %, its top-left corner
// shown.
struct ViewPage {
    static constexpr int kZoom100 = 9;
    CEMFDoc doc;
    std::unique_ptr<CEMFView> view;

    ViewPage()
    {
        ScoreContext* context = StartVovBenchScore(doc);
        InsertScorePart(doc.GetHeader(), context, kSelectNext, "Part", "P");
        DensePage::Fill(doc.GetHeader(), context, kChords, kChordStep);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        LastZoomIndex() = kZoom100;
        view = std::make_unique<CEMFView>(doc, nullptr);
        view->resize(1200, 900);
        view->OnUpdate(0);
    }
    // The client point of chord c's stem in stave `stave` of the first system.
    static QPoint Chord(int c, int stave)
    {
        return {100 + DensePage::kFirstChordX + c * kChordStep + 5,
                100 + stave * DensePage::kStaveGap + 10};
    }
};

// A Select click on a chord, on two chords in turn so that each click
// clears the marks of the last and marks its own.
void BM_SelectClick(benchmark::State& state)
{
    bench::DescribeRun(state, "a Select click in the score view", {bench::TimeAtMost(300, "us")});
    ViewPage page;
    TheEditorState().SetModeWord(kModeSelect);
    int turn = 0;
    for (auto _ : state) {
        const QPoint at = ViewPage::Chord(turn == 0 ? 3 : 5, 1);
        turn ^= 1;
        page.view->OnLButtonDown(MK_LBUTTON, at);
        page.view->OnLButtonUp(0, at);
    }
    if (page.doc.GetScore()->MarkedCount() == 0)
        state.SkipWithError("nothing was marked");
    TheEditorState().SetModeWord(kModeInsert);
}
BENCHMARK(BM_SelectClick)->Unit(benchmark::kMicrosecond);

// The pointer moving over the page, from one staff onto the next and back:
// the active staff follows it each time.
void BM_HoverOntoAnotherStaff(benchmark::State& state)
{
    bench::DescribeRun(state, "the pointer moving onto another staff",
                       {bench::TimeAtMost(50, "us")});
    ViewPage page;
    TheEditorState().SetModeWord(kModeInsert);
    // The first move brings the active staff onto the view's page.
    page.view->OnMouseMove(0, ViewPage::Chord(8, 0));
    int turn = 0;
    for (auto _ : state) {
        page.view->OnMouseMove(0, ViewPage::Chord(8, turn == 0 ? 1 : 2));
        turn ^= 1;
    }
    if (page.doc.GetScore()->GetStaveIndex(0) < 1)
        state.SkipWithError("the active staff did not follow");
}
BENCHMARK(BM_HoverOntoAnotherStaff)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The score view is a widget: an application on the offscreen platform
    // unless another is asked for.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
