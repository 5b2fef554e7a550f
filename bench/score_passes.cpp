// The whole-score passes and the transposition engine on a large score.
//
// The score part: pages x 12 systems x 4 staves 80 units high (a space of
// 20), each stave a clef, a key of one sharp and 4 measures of four chords
// of one stem and note: two voices offset by 4 units (an up stem, then a
// down stem), and two notes tied on one pitch; 64 records a stave with its
// begin and end. Targets in release on one core:
//   Join Voices on 64 pages: the marking pass and the join      at most 60 ms
//     (the first in a fresh process too)
//   the tie check on 64 pages                                     at most 10 ms
//   the five clean-up passes on 10 pages                          at most 20 ms
//   transposing 10 pages by key, chords laid out again            at most 60 ms
//   spelling one note                                             at most 100 ns

#include "app/process_services.h"
#include "app/score_passes.h"
#include "bench_run.h"
#include "bench_score.h"
#include "bench_target.h"
#include "score_passes/join_voices_pass.h"
#include "score_passes/tie_check_pass.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "transposition/transpose_job.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{

constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kMeasures = 4;
constexpr int kMeasureWidth = 480;
constexpr int kJoinDistance = 8;

class PassesScore
{
public:
    explicit PassesScore(int pages)
    {
        m_pHeader = NewScoreHeader();
        m_pContext = StartBenchScore(m_pHeader);
        for (int page = 0; page < pages; ++page) {
            InsertPage(m_pHeader, m_pContext, kSelectNext);
            for (int system = 0; system < kSystems; ++system) {
                InsertSystem(m_pHeader, m_pContext, kSelectNext, {100, 100, 2380, 900});
                for (int stave = 0; stave < kStaves; ++stave) {
                    const auto top = static_cast<std::int16_t>(100 + 200 * stave);
                    InsertStave(m_pContext, kSelectNext, {100, top, 2380, static_cast<std::int16_t>(top + 80)});
                    FirstObject(m_pContext, 0);
                    fillStave();
                }
                UnselectStave(m_pContext, 0);
            }
            UnselectSystem(m_pContext, 0);
        }
        ResetCursor(m_pContext, 0);
        m_pScore = std::make_unique<CScore>(m_pHeader, m_pContext);
        // Every score the program holds has its undo baseline from when it
        // came in (opened, made or recognised).
        InitUndoBaseline(m_pHeader);
    }
    ~PassesScore()
    {
        m_pScore.reset();
        CloseJournal(m_pHeader);
    }
    PassesScore(const PassesScore&) = delete;
    PassesScore& operator=(const PassesScore&) = delete;

    CScore& Score() { return *m_pScore; }
    ScoreContext* Context() { return m_pContext; }

private:
    std::uint8_t* add(int type, SRect box)
    {
        GoToObject(m_pContext, 0, GetStaveHeader(m_pContext, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(m_pContext, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            RecordView<VovObject>(record).m_rcBox = box;
        return record;
    }
    void chord(int x, std::uint8_t direction, int position, int tie)
    {
        const auto left = static_cast<std::int16_t>(x);
        const auto right = static_cast<std::int16_t>(x + 10);
        ChordView(add(OT_VRTE, {left, 0, right, 40})).m_bStems = 1;
        StemRecord& stem = StemView(add(OT_STEM, direction == kStemUp ? SRect{left, 0, right, 30}
                                                                     : SRect{left, 10, right, 40}));
        stem.m_bValue = 4;
        stem.m_bShape = static_cast<std::uint8_t>(direction | 1 << 4);
        NoteView(add(OT_NOTE, {})).m_bPosition = static_cast<std::uint8_t>(position);
        if (tie != 0)
            CurveView(add(tie > 0 ? OT_TIEB : OT_TIE_END, {left, 40, static_cast<std::int16_t>(x + 60), 50}))
                .m_wId = static_cast<std::uint16_t>(m_nTie);
    }
    void fillStave()
    {
        ClefView(add(OT_CLEF, {20, 0, 40, 80})).m_bClef = 1;
        KeySignatureRecord& key = KeySignatureView(add(OT_KYSG, {45, 0, 60, 80}));
        key.m_bKind = 16;
        key.m_bCount = 1;
        for (int measure = 0; measure < kMeasures; ++measure) {
            const int x = 100 + measure * kMeasureWidth;
            chord(x, kStemUp, 128, 0);
            chord(x + 14, kStemDown, 138, 0);
            ++m_nTie;
            chord(x + 200, kStemUp, 130, 1);
            chord(x + 320, kStemUp, 130, -1);
            BarlineView(add(OT_BARL, {static_cast<std::int16_t>(x + kMeasureWidth - 10), 0,
                                      static_cast<std::int16_t>(x + kMeasureWidth - 8), 80}))
                .m_nMeasure = static_cast<std::int16_t>(measure + 2);
        }
    }

    ScoreHeader* m_pHeader = nullptr;
    ScoreContext* m_pContext = nullptr;
    std::unique_ptr<CScore> m_pScore;
    int m_nTie = 1;
};

void BM_JoinVoices(benchmark::State& state)
{
    bench::DescribeRun(state, "Join Voices over 64 pages",
                       {bench::TimeAtMost(60, "ms"), bench::FirstTimeAtMost(60, "ms")});
    // A fresh score for every run, made and freed outside the time.
    std::unique_ptr<PassesScore> score;
    for (auto _ : state) {
        state.PauseTiming();
        score.reset();
        score = std::make_unique<PassesScore>(64);
        ResetCursor(score->Context(), 0);
        SelectScorePart(score->Context(), 0, 0);
        state.ResumeTiming();
        ProgramScorePasses().JoinVoicesPass(score->Score(), kJoinDistance, kJoinVoicesRule, 0);
        ProgramScorePasses().AlignVertically(score->Score(), kJoinDistance);
    }
}
// One join a repetition, each reported: the first is the first join of the
// process, which takes its heap's first growth (run it alone,
// --benchmark_filter=BM_JoinVoices).
BENCHMARK(BM_JoinVoices)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_TieCheck(benchmark::State& state)
{
    bench::DescribeRun(state, "the tie check over 64 pages", {bench::TimeAtMost(10, "ms")});
    PassesScore score(64);
    for (auto _ : state)
        benchmark::DoNotOptimize(CTieCheckPass(score.Score()).Run());
}
BENCHMARK(BM_TieCheck)->Unit(benchmark::kMillisecond);

void BM_CleanUpPasses(benchmark::State& state)
{
    bench::DescribeRun(state, "the five clean-up passes over 10 pages",
                       {bench::TimeAtMost(20, "ms")});
    PassesScore score(10);
    for (auto _ : state)
        for (const CleanUpPass pass : {CleanUpPass::ChordRepair, CleanUpPass::SignOverlap,
                                       CleanUpPass::SystemEndSlur, CleanUpPass::SlurBeam,
                                       CleanUpPass::UnisonAccidental})
            ProgramScorePasses().RunPass(score.Score(), pass);
}
BENCHMARK(BM_CleanUpPasses)->Unit(benchmark::kMillisecond);

void BM_TransposeByKey(benchmark::State& state)
{
    bench::DescribeRun(state, "10 pages transposed by key", {bench::TimeAtMost(60, "ms")});
    PassesScore score(10);
    // Up a half step of key and back, in turns: the score stays the same
    // size.
    int a = 1;
    for (auto _ : state) {
        TransposeJobSettings settings;
        settings.nType = kTransposeKey;
        settings.nCurrentKey = a > 0 ? 1 : 8;
        settings.nTargetKey = settings.nCurrentKey + a;
        TransposeJob job(score.Score(), settings);
        job.Run(a, a > 0 ? kUp : kDown, false);
        a = -a;
    }
}
BENCHMARK(BM_TransposeByKey)->Unit(benchmark::kMillisecond);

void BM_SpellNote(benchmark::State& state)
{
    bench::DescribeRun(state, "one note spelled", {bench::TimeAtMost(100, "ns")});
    TransposeContext source;
    TransposeContext target;
    target.nKey = target.nTargetKey = 2;
    target.interval = ComputeInterval(kTransposeKey, kUp, 2, 0, 2, 1, 1);
    source.BuildStates(0);
    target.BuildStates(2);
    int position = 120;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpellNote(position, 0x80, source, target, kKeepLineOrSpace));
        position = position == 140 ? 120 : position + 1;
    }
}
BENCHMARK(BM_SpellNote);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices({});
    const int result = RunBenchmarks(argc, argv);
    RemoveProcessServices();
    return result;
}
