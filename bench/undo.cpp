// Journalled single-stave edits on a large score.
//
// A 50-page score (4 systems of 4 staves a page); each edit is bracketed as
// the score object brackets it (cursor set and a snapshot before and after)
// and every tenth edit is undone. Targets: under 20 microseconds per
// journalled edit on one core, and memory for the journal bounded by its
// rings however many edits are made.

#include "bench_target.h"
#include "platform/memory_block.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kPages = 50;
constexpr int kSystems = 4;
constexpr int kStaves = 4;

struct JournalledScore {
    ScoreHeader* header = NewScoreHeader();
    ScoreContext* context = InitScoreHeader(header);

    JournalledScore()
    {
        SetCurrentScoreHeader(header);
        context->m_Format.m_awWords[0] = 1;
        context->m_Format.m_awWords[6] = 2480;
        InsertScorePart(header, context, 0, "Part", "P");
        for (int g = 0; g < kPages; ++g) {
            InsertPage(header, context, kSelectNext);
            for (int s = 0; s < kSystems; ++s) {
                InsertSystem(header, context, kSelectNext, {100, 100, 2380, 400});
                for (int t = 0; t < kStaves; ++t)
                    InsertStave(context, kSelectNext, {100, 100, 2380, 200});
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        InitUndoBaseline(header);
        SetUndoGate(header, 0);
    }
    ~JournalledScore() { CloseJournal(header); }

    // Selects stave `n` of the score (pages, systems and staves in order).
    void selectStave(int n)
    {
        const int stave = n % kStaves;
        const int system = (n / kStaves) % kSystems;
        const int page = (n / (kStaves * kSystems)) % kPages;
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, page);
        SelectSystem(context, 0, system);
        SelectStave(context, 0, stave);
    }
};

void BM_JournalledStaveEdit(benchmark::State& state)
{
    bench::DescribeRun(state, "a journalled stave edit", {bench::TimeAtMost(20, "us")});
    JournalledScore score;
    std::size_t peakBytes = 0;
    int edit = 0;
    for (auto _ : state) {
        score.selectStave(edit * 7);
        SetUndoGate(score.header, 1);
        JournalEdit(score.header, UA_STAVE);
        GoToObject(score.context, 0, 18);
        NewObject(score.context, 0, 18, OT_FING);
        JournalCurrentStave(score.header);
        SetUndoGate(score.header, 0);
        if (++edit % 10 == 0)
            Undo(score.header, nullptr);
        peakBytes = std::max(peakBytes, platform::BlockBytesInUse());
    }
    state.SetItemsProcessed(edit);
    state.counters["peak_bytes"] = static_cast<double>(peakBytes);
}
BENCHMARK(BM_JournalledStaveEdit)->Iterations(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
