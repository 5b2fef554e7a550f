// Walking a large score record by record with a cursor.
//
// The score: 2 score parts x 64 pages x 12 systems x 4 staves, 60 records per
// stave (chord groups of a chord, a stem and a note head, and a barline after
// every fourth chord). Targets: at least 50 million records a second on one
// core, and no more than 1.5 times the records' own bytes held in memory.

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

constexpr int kScoreParts = 2;
constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
// With the counts above this makes 2 x 64 x 12 x 4 = 6,144 staves and 368,640 added records, so a
// walk at the target rate takes about 7.4 ms.
constexpr int kRecordsPerStave = 60;

// Builds the whole score in its constructor through cursor 0, and keeps the totals that the
// benchmark turns into its memory ratios.
struct BigScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    // Sum of the table sizes of the records passed to add() only; pages, systems and staves count
    // towards heldBytes but not here, so their overhead raises the ratio.
    std::size_t recordBytes = 0;
    std::size_t heldBytes = 0;
    long records = 0;

    BigScore()
    {
        // Read before the header exists, so that the header's own blocks are part of the
        // difference taken at the end.
        const std::size_t before = platform::BlockBytesInUse();
        header = NewScoreHeader();
        context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        context->m_Format.m_awWords[0] = 1;
        context->m_Format.m_awWords[6] = 2480;
        for (int p = 0; p < kScoreParts; ++p) {
            InsertScorePart(header, context, kSelectNext, "Part", "P");
            for (int g = 0; g < kPages; ++g) {
                InsertPage(header, context, kSelectNext);
                for (int s = 0; s < kSystems; ++s) {
                    InsertSystem(header, context, kSelectNext, {100, 100, 2380, 400});
                    for (int t = 0; t < kStaves; ++t) {
                        InsertStave(context, kSelectNext, {100, 100, 2380, 200});
                        fillStave();
                    }
                    // The selection is dropped level by level on the way out, so that the next
                    // system, page or part starts with nothing selected below it.
                    UnselectStave(context, 0);
                }
                UnselectSystem(context, 0);
            }
            UnselectPage(context, 0);
        }
        ResetCursor(context, 0);
        heldBytes = platform::BlockBytesInUse() - before;
    }
    ~BigScore() { CloseJournal(header); }

    void fillStave()
    {
        GoToObject(context, 0, 18);
        const int pattern[] = {OT_VRTE, OT_STEM, OT_NOTE};
        // Three chord groups of three records and one barline make a round of 10, so 60 records
        // are six full rounds. The inner test on i cuts a group short only when the count is no
        // such multiple.
        for (int i = 0, chords = 0; i < kRecordsPerStave; ++chords) {
            if (chords % 4 == 3) {
                add(OT_BARL);
                ++i;
                continue;
            }
            for (int type : pattern)
                if (i < kRecordsPerStave) {
                    add(type);
                    ++i;
                }
        }
    }
    void add(int type)
    {
        // Appended before the stave-end record, which then follows the new one.
        NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        // Steps from the new record back to the stave-end record; without it the next record would
        // go in before this one and the order would be reversed.
        NextObject(context, 0);
        recordBytes += g_VovObjTypes[type].m_bSize;
        ++records;
    }
};

BigScore& bigScore()
{
    // Built on the first call, which comes before the timed loop, and shared by later calls of the
    // benchmark function.
    static BigScore score;
    return score;
}

void BM_WalkEveryRecord(benchmark::State& state)
{
    bench::DescribeRun(state, "every record of a 128-page score walked",
                       {bench::AtLeast("items_per_second", 5e7, "records/s"),
                        bench::AtMost("held_over_record_bytes", 1.5, "x")});
    BigScore& score = bigScore();
    ScoreContext* context = score.context;
    long walked = 0;
    for (auto _ : state) {
        // Cursor 3 has to start afresh in each iteration, since the previous pass left it past the
        // last score part.
        ResetCursor(context, 3);
        while (SelectScorePart(context, 3, kSelectNext)) {
            while (SelectPage(context, 3, kSelectNext)) {
                while (SelectSystem(context, 3, kSelectNext)) {
                    while (SelectStave(context, 3, kSelectNext)) {
                        for (std::uint8_t* r = FirstObject(context, 3); r != nullptr;
                             r = NextObject(context, 3)) {
                            benchmark::DoNotOptimize(r);
                            ++walked;
                        }
                    }
                    UnselectStave(context, 3);
                }
                UnselectSystem(context, 3);
            }
            UnselectPage(context, 3);
        }
    }
    // The count already runs over all iterations, so it is not multiplied by them.
    state.SetItemsProcessed(walked);
    state.counters["records"] = static_cast<double>(score.records);
    state.counters["bytes_held_per_record"] =
        static_cast<double>(score.heldBytes) / static_cast<double>(score.records);
    state.counters["held_over_record_bytes"] =
        static_cast<double>(score.heldBytes) / static_cast<double>(score.recordBytes);
}
BENCHMARK(BM_WalkEveryRecord)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
