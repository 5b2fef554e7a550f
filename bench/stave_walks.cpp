// Measure numbers, the key in force at a bar and the relinking of
// arpeggios over a large score part.
//
// The score part: 64 pages x 12 systems x 4 staves, each stave a clef, a key
// signature and 10 measures of two chords (one stem of two notes each) with
// a barline after each measure; every fourth chord has an arpeggio over its
// stem, paired across staves 0 and 1 and single in staves 2 and 3. The key
// changes on every page. Targets in release on one core: RenumberMeasures at
// most 10 ms, GetKeySigAtBar for the last bar at most 3 ms,
// RelinkAllArpeggios at most 10 ms.

#include "bench_host.h"
#include "bench_score.h"
#include "bench_target.h"
#include "editops/measure_numbers.h"
#include "store/arpeggios.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/stave_scans.h"
#include "store/text_styles.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kMeasures = 10;
constexpr int kChordsPerMeasure = 2;
constexpr int kMeasureWidth = 200;

struct WalkScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CBenchHost> host;
    int nextId = 30000;

    WalkScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        host = std::make_unique<CBenchHost>(header, context, true);
        for (int page = 0; page < kPages; ++page) {
            InsertPage(header, context, kSelectNext);
            for (int system = 0; system < kSystems; ++system) {
                InsertSystem(header, context, kSelectNext, {100, 100, 2380, 900});
                const int firstId = nextId;
                for (int stave = 0; stave < kStaves; ++stave) {
                    const auto top = static_cast<std::int16_t>(100 + 200 * stave);
                    InsertStave(context, kSelectNext, {100, top, 2380, static_cast<std::int16_t>(top + 80)});
                    // Staves 0 and 1 share their arpeggios' ids.
                    nextId = stave == 1 ? firstId : nextId;
                    FirstObject(context, 0);
                    fillStave(page);
                }
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
    }
    ~WalkScore() { CloseJournal(header); }
    WalkScore(const WalkScore&) = delete;
    WalkScore& operator=(const WalkScore&) = delete;

    std::uint8_t* add(int type, int x)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(x), 0,
                                                        static_cast<std::int16_t>(x + 20), 80};
        return record;
    }

    void fillStave(int page)
    {
        add(OT_CLEF, 20)[16] = 1;
        auto* key = reinterpret_cast<KeySignatureRecord*>(add(OT_KYSG, 40));
        key->m_bKind = page % 2 == 0 ? 16 : 1;
        key->m_bCount = static_cast<std::uint8_t>(page % 8);
        for (int measure = 0, chord = 0; measure < kMeasures; ++measure) {
            for (int n = 0; n < kChordsPerMeasure; ++n, ++chord) {
                const int x = 100 + measure * kMeasureWidth + n * (kMeasureWidth / 2);
                add(OT_VRTE, x)[16] = 1;
                if (chord % 4 == 0) {
                    auto* arpeggio = reinterpret_cast<ArpeggioRecord*>(add(OT_ARPG, x - 24));
                    arpeggio->m_wId = static_cast<std::uint16_t>(nextId++);
                }
                auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, x));
                stem->m_bValue = 4;
                stem->m_bShape = static_cast<std::uint8_t>(kStemUp | 2 << 4);
                stem->m_bArpeggio = chord % 4 == 0 ? 0x80 : 0;
                add(OT_NOTE, x)[9] = 132;
                add(OT_NOTE, x)[9] = 130;
            }
            reinterpret_cast<BarlineRecord*>(add(OT_BARL, 100 + (measure + 1) * kMeasureWidth - 10))->m_bKind = 129;
        }
    }
};

WalkScore& walkScore()
{
    static WalkScore score;
    return score;
}

void BM_RenumberMeasures(benchmark::State& state)
{
    bench::DescribeRun(state, "measures of 64 pages renumbered", {bench::TimeAtMost(10, "ms")});
    WalkScore& score = walkScore();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenumberMeasures(score.context, 0));
}
BENCHMARK(BM_RenumberMeasures)->Unit(benchmark::kMillisecond);

void BM_KeySigAtLastBar(benchmark::State& state)
{
    bench::DescribeRun(state, "the key at the last bar of 64 pages", {bench::TimeAtMost(3, "ms")});
    WalkScore& score = walkScore();
    RenumberMeasures(score.context, 0);
    const int lastBar = kPages * kSystems * kMeasures;
    for (auto _ : state)
        benchmark::DoNotOptimize(GetKeySigAtBar(score.host.get(), 0, lastBar, 0));
}
BENCHMARK(BM_KeySigAtLastBar)->Unit(benchmark::kMillisecond);

void BM_RelinkAllArpeggios(benchmark::State& state)
{
    bench::DescribeRun(state, "arpeggios of 64 pages relinked", {bench::TimeAtMost(10, "ms")});
    WalkScore& score = walkScore();
    for (auto _ : state)
        RelinkAllArpeggios(score.host.get(), 0);
}
BENCHMARK(BM_RelinkAllArpeggios)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
