// The view's marked drag and the score-wide velocity pass.
//
// The drag: one system of 4 staves 400 units high, 1000 apart, each with a
// clef and 6 marked chords of one note (24 chords), the press on the first
// staff's first stem. Targets in release on one core:
//   one move of the marked drag (two staff positions)   at most 50 us,
//                                                       no allocation
//   the commit at the release (one edit of the system)  at most 3 ms
// The velocity pass: 64 pages x 12 systems x 4 staves of 60 records (a
// clef, 19 chords of one note, two barlines), second velocities spread
// over 20..120, restored before each run:
//   Normalize Velocity 20 %                             at most 20 ms

#include "bench_run.h"
#include "bench_target.h"
#include "chord_score.h"
#include "counted_heap.h"
#include "editing/note_drag.h"
#include "notation_tools/score_wide_edits.h"
#include "store/score_host.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

constexpr int kStaves = 4;
constexpr int kStaffHeight = kBenchStaffHeight;
constexpr int kStaffLeft = kBenchStaffLeft;
constexpr int kChordsPerStaff = 6;
constexpr int kMoveDy = 100; // two staff positions on a staff 400 high

// The store's note moves reach the score through its version.
class HostScope
{
public:
    explicit HostScope(CScore& score)
        : m_Previous(SetScoreHostLookup([&score](ScoreContext*) -> IScoreHost* { return &score; }))
    {
    }
    ~HostScope() { SetScoreHostLookup(m_Previous); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    ScoreHostLookup m_Previous;
};

// One system of marked chords, every staff selected, with a journal.
std::unique_ptr<BenchScore> MarkedSystem()
{
    auto score = std::make_unique<BenchScore>(1, 1, kStaves, 1000, [](BenchStaves& s, int) {
        s.Add(OT_CLEF, Box(10, 0, 30, 80));
        for (int n = 0; n < kChordsPerStaff; ++n) {
            const int x = 300 + 300 * n;
            // Laid out over the whole staff and its ledger lines, so the
            // heads are found wherever they are dragged.
            s.Chord(Box(x, -kStaffHeight, x + 250, 2 * kStaffHeight), 132);
        }
        for (std::uint8_t* record = FirstObject(s.Context(), 0); record != nullptr;
             record = NextObject(s.Context(), 0))
            if (HasTag(record, "vrte") || HasTag(record, "stem"))
                RecordHeaderOf(record).m_bFlags |= kObjSelected;
        GetScoreCursor(s.Context(), 0)->m_pStave[0] |= kNodeSelected;
    });
    InitUndoBaseline(score->Header());
    SetUndoGate(score->Header(), 0);
    ResetCursor(score->Context(), 0);
    SelectScorePart(score->Context(), 0, 0);
    SelectPage(score->Context(), 0, 0);
    SelectSystem(score->Context(), 0, 0);
    SelectStave(score->Context(), 0, 0);
    return score;
}

constexpr SPoint kPress = {kStaffLeft + 305, 200 + 10};

// The middle of the first staff's first stem as laid out now: a commit lays
// the moved chords out again.
SPoint FirstStemMiddle(BenchScore& score)
{
    for (const std::uint8_t* record = FirstObject(score.Context(), 0); record != nullptr;
         record = NextObject(score.Context(), 0))
        if (HasTag(record, "stem")) {
            const SRect& box = RecordView<VovObject>(record).m_rcBox;
            return {static_cast<std::int16_t>(kStaffLeft + (box.left + box.right) / 2),
                    static_cast<std::int16_t>(200 + (box.top + box.bottom) / 2)};
        }
    return kPress;
}

void BM_MarkedDragMove(benchmark::State& state)
{
    bench::DescribeRun(
        state, "one move of a drag of 24 marked chords",
        {bench::TimeAtMost(50, "us"), bench::AtMost("allocations", 0, "allocations")});
    const BenchModeScope mode(kModeChange | kModeEditShapeKeys);
    std::unique_ptr<BenchScore> score = MarkedSystem();
    const HostScope host(score->Score());
    auto drag = std::make_unique<CNoteDrag>();
    drag->Reset();
    if (drag->Begin(score->Score(), kPress, true) != 1) {
        state.SkipWithError("the marked drag did not begin");
        return;
    }
    int listed = 0;
    for (int staff = 0; staff < kStaves; ++staff)
        listed += drag->NoteCount(staff);
    // Down two positions and back, in turns.
    int dy = kMoveDy;
    counted_heap::ResetAllocations();
    counted_heap::SetCounting(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drag->Move({kPress.x, kPress.y + dy}));
        dy = dy == 0 ? kMoveDy : 0;
    }
    counted_heap::SetCounting(false);
    state.counters["allocations"] = static_cast<double>(counted_heap::Allocations());
    state.counters["listed_notes"] = listed;
    drag->End();
}
BENCHMARK(BM_MarkedDragMove)->Unit(benchmark::kMicrosecond);

void BM_MarkedDragCommit(benchmark::State& state)
{
    bench::DescribeRun(state, "the drop of a drag of 24 marked chords",
                       {bench::TimeAtMost(3, "ms")});
    const BenchModeScope mode(kModeChange | kModeEditShapeKeys);
    std::unique_ptr<BenchScore> score = MarkedSystem();
    const HostScope host(score->Score());
    auto drag = std::make_unique<CNoteDrag>();
    // Up and down in turns, so the notes stay about the staff.
    int dy = kMoveDy;
    for (auto _ : state) {
        state.PauseTiming();
        drag->Reset();
        const SPoint press = FirstStemMiddle(*score);
        const int begun = drag->Begin(score->Score(), press, true);
        drag->Move({press.x, press.y + dy});
        dy = -dy;
        state.ResumeTiming();
        if (begun != 1) {
            state.SkipWithError("the marked drag did not begin");
            break;
        }
        benchmark::DoNotOptimize(drag->End());
    }
}
BENCHMARK(BM_MarkedDragCommit)->Unit(benchmark::kMillisecond)->Iterations(200);

constexpr int kVelocityPages = 64;
constexpr int kVelocitySystems = 12;
constexpr int kChordsPerVelocityStaff = 19;

void BM_NormalizeVelocities(benchmark::State& state)
{
    bench::DescribeRun(state, "Normalize Velocity over 64 pages", {bench::TimeAtMost(20, "ms")});
    std::vector<std::pair<NoteRecord*, std::uint8_t>> notes;
    int spread = 0;
    BenchScore score(kVelocityPages, kVelocitySystems, kStaves, 200, [&](BenchStaves& s, int) {
        s.Add(OT_CLEF, Box(10, 0, 30, 80));
        for (int n = 0; n < kChordsPerVelocityStaff; ++n) {
            const int x = 100 + 110 * n;
            if (n == 9)
                s.Add(OT_BARL, Box(x - 10, 0, x - 8, 80));
            NoteRecord& note = s.Chord(Box(x, 0, x + 10, 30), 128 + n % 8);
            spread = (spread + 37) % 101;
            note.m_bVelocity = static_cast<std::uint8_t>(20 + spread);
        }
        s.Add(OT_BARL, Box(2280, 0, 2282, 80));
    });
    // The records do not move once written: their addresses are kept.
    ScoreContext* context = score.Context();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    for (int page = 0; SelectPage(context, 0, page); ++page) {
        for (int system = 0; SelectSystem(context, 0, system); ++system) {
            for (int stave = 0; SelectStave(context, 0, stave); ++stave) {
                for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
                     record = NextObject(context, 0))
                    if (HasTag(record, "not~"))
                        notes.emplace_back(&NoteView(record), NoteView(record).m_bVelocity);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    ResetCursor(context, 0);
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& [note, velocity] : notes)
            note->m_bVelocity = velocity;
        state.ResumeTiming();
        benchmark::DoNotOptimize(NormalizeVelocities(score.Score(), 0.2));
    }
    state.counters["notes"] = static_cast<double>(notes.size());
}
BENCHMARK(BM_NormalizeVelocities)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
