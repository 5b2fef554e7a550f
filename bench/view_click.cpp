// Mouse editing on a dense page (12 systems of 4 staves, 150 records a
// stave) at 100 %, with the chord layout the program installs. Targets in
// release on one core: the drag of 24 marked chords in the 4 staves of a
// system, one move step at most 200 us and its drop at most 2 ms.

#include "bench_run.h"
#include "dense_page.h"
#include "geometry/scale_ratio.h"
#include "layout/host_placement.h"
#include "vovdoc/drag_tracker.h"

#include <benchmark/benchmark.h>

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
    ClickPage page;
    const SPoint down = page.MarkDragChords();
    CDragTracker& tracker = page.score->m_DragTracker;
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
    ClickPage page;
    const SPoint down = page.MarkDragChords();
    CDragTracker& tracker = page.score->m_DragTracker;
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

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
