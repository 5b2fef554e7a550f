// Respacing staves: stretching one stave and aligning a system's signatures.
//
// Two systems on one page: the first has one stave of 400 records (a clef, a
// key and a time signature, then chords of a stem and a note with a barline
// after every second chord); the second has 12 staves of 30 measures, each
// measure two chords and a barline, with a key and a time signature at the
// start and a key change every tenth measure. Targets in release on one
// core: StretchMeasure at most 20 us, AlignSystemSignatures at most 200 us
// (7 us and 68 us measured).

#include "bench_score.h"
#include "editops/signature_alignment.h"
#include "editops/stave_remap.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kStretchRecords = 400;
constexpr int kAlignStaves = 12;
constexpr int kAlignMeasures = 30;
constexpr int kMeasureWidth = 70;

struct RespacingScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;

    RespacingScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext, {100, 100, 2380, 300});
        InsertStave(context, kSelectNext, {100, 100, 2380, 180});
        FirstObject(context, 0);
        fillStretchStave();
        UnselectStave(context, 0);
        const int width = kAlignMeasures * kMeasureWidth + 150;
        InsertSystem(header, context, kSelectNext,
                     {100, 400, static_cast<std::int16_t>(100 + width), 3000});
        for (int stave = 0; stave < kAlignStaves; ++stave) {
            const auto top = static_cast<std::int16_t>(400 + 200 * stave);
            InsertStave(context, kSelectNext,
                        {100, top, static_cast<std::int16_t>(100 + width),
                         static_cast<std::int16_t>(top + 80)});
            FirstObject(context, 0);
            fillAlignStave(stave);
        }
        SelectStave(context, 0, 0);
    }
    ~RespacingScore() { CloseJournal(header); }
    RespacingScore(const RespacingScore&) = delete;
    RespacingScore& operator=(const RespacingScore&) = delete;

    std::uint8_t* add(int type, int x, int width = 20)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(x), 0,
                                                         static_cast<std::int16_t>(x + width), 80};
        return record;
    }

    void chord(int x)
    {
        add(OT_VRTE, x)[16] = 1;
        auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, x, 10));
        stem->m_bValue = 4;
        stem->m_bShape = static_cast<std::uint8_t>(kStemUp | 1 << 4);
        add(OT_NOTE, x)[9] = 132;
    }

    void signatures(int keyCount)
    {
        add(OT_CLEF, 10)[16] = 1;
        auto* key = reinterpret_cast<KeySignatureRecord*>(add(OT_KYSG, 40));
        key->m_bKind = 16;
        key->m_bCount = static_cast<std::uint8_t>(keyCount);
        add(OT_TMSG, 70, 10)[18] = 4;
    }

    void fillStretchStave()
    {
        signatures(2);
        // Three records per chord, one barline per two chords: seven per pair.
        for (int n = 0, records = 3; records + 7 <= kStretchRecords; ++n, records += 7) {
            const int x = 100 + n * 40;
            chord(x);
            chord(x + 15);
            add(OT_BARL, x + 35, 2)[22] = 129;
        }
    }

    void fillAlignStave(int stave)
    {
        signatures(stave % 3 + 1);
        for (int measure = 0; measure < kAlignMeasures; ++measure) {
            const int x = 100 + measure * kMeasureWidth;
            if (measure % 10 == 9) {
                auto* key = reinterpret_cast<KeySignatureRecord*>(add(OT_KYSG, x + stave % 4));
                key->m_bKind = 1;
                key->m_bCount = static_cast<std::uint8_t>(stave % 4 + 1);
            }
            chord(x + 20);
            chord(x + 40);
            add(OT_BARL, x + kMeasureWidth - 5, 2)[22] = 129;
        }
    }
};

RespacingScore& respacingScore()
{
    static RespacingScore score;
    return score;
}

void BM_StretchMeasure(benchmark::State& state)
{
    RespacingScore& score = respacingScore();
    SelectSystem(score.context, 0, 0);
    SelectStave(score.context, 0, 0);
    int n = 8;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StretchMeasure(score.context, n));
        n = -n;
    }
}
BENCHMARK(BM_StretchMeasure)->Unit(benchmark::kMicrosecond);

void BM_AlignSystemSignatures(benchmark::State& state)
{
    RespacingScore& score = respacingScore();
    SelectSystem(score.context, 0, 1);
    SelectStave(score.context, 0, 0);
    for (auto _ : state)
        AlignSystemSignatures(score.context);
}
BENCHMARK(BM_AlignSystemSignatures)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
