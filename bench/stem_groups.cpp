// Beam and tuplet records after stems.
//
// One stave of 400 records: chords of one stem and one note head with a
// barline after every twelfth chord, all four cursors on the stave. Targets
// in release on one core: a "beam" inserted after a stem and deleted again
// at least 1 million pairs a second, walking every stem of the stave in
// turn; InsertTupletOverRect over a measure of 12 stems (and its removal)
// at most 10 us (3.0 million pairs a second and 7.8 us measured).

#include "bench_score.h"
#include "bench_target.h"
#include "editops/stem_group_records.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{

constexpr int kRecords = 400;
constexpr int kChordsPerMeasure = 12;
constexpr int kChordWidth = 40;
constexpr int kStaveLeft = 100;
constexpr int kStaveTop = 100;

struct StemGroupScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::vector<int> stems;

    StemGroupScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext, {100, 100, 2380, 300});
        InsertStave(context, kSelectNext, {kStaveLeft, kStaveTop, 32000, 180});
        FirstObject(context, 0);
        int records = 2;
        for (int n = 0; records < kRecords; ++n) {
            if (n > 0 && n % kChordsPerMeasure == 0) {
                add(OT_BARL, n * kChordWidth - 5, 2);
                ++records;
            }
            add(OT_VRTE, n * kChordWidth, 12)[16] = 1;
            auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, n * kChordWidth, 10));
            stem->m_bValue = 8;
            stem->m_bShape = kStemUp | 0x10;
            stems.push_back(GetObjectOffset(context, 0));
            GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
            NewObject(context, 0, g_VovObjTypes[OT_NOTE].m_bSize, OT_NOTE)[9] = 132;
            records += 3;
        }
        for (int c = 1; c < 4; ++c) {
            SelectScorePart(context, c, 0);
            SelectPage(context, c, 0);
            SelectSystem(context, c, 0);
            SelectStave(context, c, 0);
            GoToObject(context, c, stems[static_cast<std::size_t>(c * 20)]);
        }
    }
    ~StemGroupScore() { CloseJournal(header); }
    StemGroupScore(const StemGroupScore&) = delete;
    StemGroupScore& operator=(const StemGroupScore&) = delete;

    std::uint8_t* add(int type, int x, int width)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(x), 0,
                                                         static_cast<std::int16_t>(x + width), 30};
        return record;
    }
};

void BM_BeamInsertDeletePairs(benchmark::State& state)
{
    bench::DescribeRun(state, "a beam inserted after a stem and deleted",
                       {bench::AtLeast("items_per_second", 1e6, "pairs/s")});
    StemGroupScore score;
    std::size_t next = 0;
    for (auto _ : state) {
        const int stem = score.stems[next];
        next = next + 1 == score.stems.size() ? 0 : next + 1;
        const int beam = InsertStemGroupObject(score.context, 0, stem, OT_BEAM, {7, 2, 0, 5});
        benchmark::DoNotOptimize(DeleteStemGroupObject(score.context, 0, stem, beam));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BeamInsertDeletePairs);

void BM_TupletOverAMeasure(benchmark::State& state)
{
    bench::DescribeRun(state, "a tuplet over a measure of 12 stems", {bench::TimeAtMost(10, "us")});
    StemGroupScore score;
    // The second measure: chords 12..23.
    const SRect rect{static_cast<std::int16_t>(kStaveLeft + 12 * kChordWidth - 2), kStaveTop + 5,
                     static_cast<std::int16_t>(kStaveLeft + 24 * kChordWidth - 10), kStaveTop + 20};
    for (auto _ : state) {
        const int tuplet = InsertTupletOverRect(score.context, rect, 12, 8);
        if (tuplet < 0)
            state.SkipWithError("no tuplet");
        DeleteTupletAt(score.context, {rect.left + 10, rect.top + 5});
    }
}
BENCHMARK(BM_TupletOverAMeasure)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
