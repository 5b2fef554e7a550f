// Respacing staves: stretching one stave and aligning a system's signatures.
//
// Two systems on one page: the first has one stave of 400 records (a clef, a
// key and a time signature, then chords of a stem and a note with a barline
// after every second chord); the second has 12 staves of 30 measures, each
// measure two chords and a barline, with a key and a time signature at the
// start and a key change every tenth measure. Targets in release on one
// core: StretchMeasure at most 20 us, AlignSystemSignatures at most 200 us
// (7 us and 68 us measured).
//
// A score part of 64 pages of 12 systems of four staves, each stave with
// eight measures of two chords: InsertBarlineAt in a system in the middle of
// the score part, the measures of the whole score part numbered again,
// at most 10 ms (1.0 ms measured).

#include "bench_score.h"
#include "bench_target.h"
#include "editops/signature_alignment.h"
#include "editops/stave_remap.h"
#include "editops/system_barlines.h"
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
    bench::DescribeRun(state, "a 400-record stave stretched", {bench::TimeAtMost(20, "us")});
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
    bench::DescribeRun(state, "signatures of a 12-staff system aligned",
                       {bench::TimeAtMost(200, "us")});
    RespacingScore& score = respacingScore();
    SelectSystem(score.context, 0, 1);
    SelectStave(score.context, 0, 0);
    for (auto _ : state)
        AlignSystemSignatures(score.context);
}
BENCHMARK(BM_AlignSystemSignatures)->Unit(benchmark::kMicrosecond);

// The score part of many systems that a barline insertion numbers again.
struct BarlineScore {
    static constexpr int kPages = 64;
    static constexpr int kSystems = 12;
    static constexpr int kStaves = 4;
    static constexpr int kMeasures = 8;
    static constexpr int kWidth = 2280;

    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;

    BarlineScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        for (int page = 0; page < kPages; ++page) {
            InsertPage(header, context, kSelectNext);
            for (int system = 0; system < kSystems; ++system) {
                const auto top = static_cast<std::int16_t>(100 + 280 * system);
                InsertSystem(header, context, kSelectNext,
                             {100, top, 100 + kWidth, static_cast<std::int16_t>(top + 260)});
                for (int stave = 0; stave < kStaves; ++stave) {
                    const auto y = static_cast<std::int16_t>(top + 60 * stave);
                    InsertStave(context, kSelectNext,
                                {100, y, 100 + kWidth, static_cast<std::int16_t>(y + 40)});
                    FirstObject(context, 0);
                    fillStave();
                }
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        SelectPage(context, 0, kPages / 2);
        SelectSystem(context, 0, kSystems / 2);
        SelectStave(context, 0, 1);
    }
    ~BarlineScore() { CloseJournal(header); }
    BarlineScore(const BarlineScore&) = delete;
    BarlineScore& operator=(const BarlineScore&) = delete;

    std::uint8_t* add(int type, int x, int width)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(x), 0,
                                                         static_cast<std::int16_t>(x + width), 40};
        return record;
    }

    void fillStave()
    {
        add(OT_CLEF, 10, 20)[16] = 1;
        const int measure = (kWidth - 100) / kMeasures;
        for (int m = 0; m < kMeasures; ++m) {
            const int x = 100 + m * measure;
            for (int chord = 1; chord <= 2; ++chord) {
                const int at = x + chord * measure / 3;
                add(OT_VRTE, at, 12)[16] = 1;
                auto* stem = reinterpret_cast<StemRecord*>(add(OT_STEM, at, 10));
                stem->m_bValue = 4;
                stem->m_bShape = static_cast<std::uint8_t>(kStemUp | 1 << 4);
                add(OT_NOTE, at, 12)[9] = 132;
            }
            add(OT_BARL, x + measure - 4, 8)[22] = 129;
        }
    }
};

void BM_InsertBarlineAt(benchmark::State& state)
{
    bench::DescribeRun(state, "a barline inserted, 64 pages renumbered",
                       {bench::TimeAtMost(10, "ms")});
    static BarlineScore score;
    // Between the two chords of the fourth measure of the stave.
    const SPoint point{100 + 100 + 3 * 272 + 136, static_cast<std::int16_t>(100 + 280 * 6 + 80)};
    for (auto _ : state) {
        const int offset = InsertBarlineAt(score.context, point, kBarlineSingle);
        state.PauseTiming();
        if (offset < 0 || DeleteBarlineAt(score.context, point) < 0) {
            state.SkipWithError("the barline did not go in and out");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBarlineAt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
