// The tempo controller's points over a large score.
//
// The score part: 64 pages x 12 systems x 2 staves, each stave 10 measures
// of a whole note (384 ticks) with two chords and a barline each; the first
// stave of every system has a tempo change, and of every eighth system a
// ritardando line over its first two measures. Targets in release on one
// core: attaching with derive at most 20 ms; GrCtRebuildStave plus
// GrCtNextTempoPoint over one staff at most 20 us; ApplyCurve of 200 points
// at most 0.5 ms; 3,000 random inserts at most 5 ms.

#include "bench_score.h"
#include "bench_target.h"
#include "midi/playback/ct_buffer.h"
#include "midi/playback/tempo_score.h"
#include "midi/playback/tempo_walk.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 2;
constexpr int kMeasures = 10;
constexpr int kMeasureWidth = 200;
// Unsigned, so the chord times computed from it are unsigned too and are cast back to a signed
// type when stored.
constexpr std::uint32_t kWholeNote = 384;
// Counted over the whole score, not per page: 768 systems give 96 ramps.
constexpr int kRampEvery = 8;
constexpr int kCurvePoints = 200;
constexpr int kRandomInserts = 3000;

// Answers the buffer's questions about the score straight from two borrowed pointers; it frees
// neither, so the score has to outlive it.
class BenchTempoScore : public ITempoScore
{
public:
    BenchTempoScore(ScoreHeader* header, ScoreContext* context) : m_pHeader(header), m_pContext(context) {}
    ScoreHeader* Header() const override { return m_pHeader; }
    // Makes this score's header the current one before handing out the context; the const
    // GetContext below leaves the current header alone.
    ScoreContext* Context() override
    {
        SetCurrentScoreHeader(m_pHeader);
        return m_pContext;
    }
    ScoreContext* GetContext() const override { return m_pContext; }
    // Staff entry n is simply part n, whichever system is asked about.
    int GetStaffEntryPart(int, int n) const override { return n; }
    int StepScorePosBack(ScorePos, ScorePos*, int) override { return 0; }
    int CheckScorePos(ScorePos, int) override { return 1; }

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
};

// Builds the whole score in its constructor through cursor 0 of one context. measure and nextId
// are running counters: measure is the number of the current system's opening barline, nextId the
// id the next ramp takes.
struct TempoScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    int measure = 1;
    std::uint16_t nextId = 1;

    TempoScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        for (int page = 0; page < kPages; ++page) {
            InsertPage(header, context, kSelectNext);
            for (int system = 0; system < kSystems; ++system) {
                InsertSystem(header, context, kSelectNext, {100, 100, 2380, 900});
                for (int stave = 0; stave < kStaves; ++stave) {
                    // Staves are 80 high and 200 apart: tops at 100 and 300, inside the system's
                    // 100 to 900.
                    const auto top = static_cast<std::int16_t>(100 + 200 * stave);
                    InsertStave(context, kSelectNext, {100, top, 2380, static_cast<std::int16_t>(top + 80)});
                    FirstObject(context, 0);
                    // Numbers systems from 0 across pages, so page 1, system 4 is 1 * 12 + 4 = 16,
                    // a multiple of 8, and its first stave gets a ramp.
                    fillStave(stave == 0, stave == 0 && (page * kSystems + system) % kRampEvery == 0);
                }
                // Advances only after both staves are filled, so they carry the same measure
                // numbers.
                measure += kMeasures;
                // Cursor 0 still holds the last stave here; it is released before the next system
                // goes in, as the system is below before the next page.
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        ResetCursor(context, 0);
    }
    ~TempoScore() { CloseJournal(header); }
    // Not copyable: a copy would close the same journal a second time when destroyed.
    TempoScore(const TempoScore&) = delete;
    TempoScore& operator=(const TempoScore&) = delete;

    // Appends a record: the cursor first goes to the last object the stave header names, so the
    // calls must come in the order the records are to stand. Part records get no box, and x and
    // width are ignored for them.
    std::uint8_t* add(int type, int x, int width = 20)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        if (!IsPartTag(g_VovObjTypes[type].m_szTag))
            RecordView<VovObject>(record).m_rcBox = {static_cast<std::int16_t>(x), 0,
                                                     static_cast<std::int16_t>(x + width), 80};
        return record;
    }

    // The number also serves as the MIDI handle. The highest is 7681 (768 systems of 10 measures,
    // plus the closing barline), which fits the 16-bit fields.
    void barline(int x, int number)
    {
        auto& bar = RecordView<BarlineRecord>(add(OT_BARL, x, 4));
        bar.m_nMeasure = static_cast<std::int16_t>(number);
        bar.m_nMeasureTicks = static_cast<std::int32_t>(kWholeNote);
        bar.m_wMidiHandle = static_cast<std::uint16_t>(number);
    }

    // A ritardando from between the first two chords over two measures.
    void addRamp()
    {
        // The box runs from x 100, between the chords at 50 and 150, to 500.
        auto& line = RecordView<ExtenderLineRecord>(add(OT_RITT, 100, 2 * kMeasureWidth));
        line.m_wId = nextId;
        line.m_nTableValue = 100;
        auto& end = RecordView<ExtenderPartRecord>(add(OT_RITT_PART, 0));
        // The end part carries the same id as its line; only then does nextId move on, so each
        // ramp has its own.
        end.m_wId = nextId++;
        end.m_nTableValue = 60;
    }

    // Writes 11 barlines for 10 measures. The closing one has the number that opens the next
    // system: the first system has 1 to 11, the second 11 to 21.
    void fillStave(bool mark, bool ramp)
    {
        barline(0, measure);
        // Measures open at 1, 11, 21 and so on, so the tempos run 81, 91, up to 131 and repeat
        // every six systems.
        if (mark)
            RecordView<TempoWordRecord>(add(OT_TEMP, 10)).m_nBpm = 80 + measure % 60;
        for (int m = 0; m < kMeasures; ++m) {
            for (int n = 0; n < 2; ++n) {
                // The two chords of a measure fall at ticks 0 and 192.
                RecordView<ChordRecord>(add(OT_VRTE, 50 + m * kMeasureWidth + n * 100)).m_nTime =
                    static_cast<std::int32_t>(n * kWholeNote / 2);
                // Called between the first two chords so that the ramp's records also stand
                // between them in the stave.
                if (ramp && m == 0 && n == 0)
                    addRamp();
            }
            barline((m + 1) * kMeasureWidth, measure + m + 1);
        }
    }

    // Selects on cursor 0 the first stave of a system with a tempo ramp.
    std::uint8_t* selectStave()
    {
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        // System 16 of the score, which has a ramp; its opening barline is number 161. Changing
        // kRampEvery or kSystems can leave this stave without one.
        SelectPage(context, 0, 1);
        SelectSystem(context, 0, 4);
        SelectStave(context, 0, 0);
        return GetScoreCursor(context, 0)->m_pStave;
    }
};

// Built on the first call and then shared, so the benchmarks that use it do not build it again;
// each selects the stave it needs, as cursor 0 is shared too.
TempoScore& tempoScore()
{
    static TempoScore score;
    return score;
}

void BM_AttachWithDerive(benchmark::State& state)
{
    bench::DescribeRun(state, "tempo points of 64 pages attached", {bench::TimeAtMost(20, "ms")});
    TempoScore& score = tempoScore();
    // Declared before the buffer that keeps its address, so it is destroyed after it.
    BenchTempoScore host(score.header, score.context);
    CGrCtTempoBuffer buffer;
    for (auto _ : state) {
        buffer.AttachDocument(&host, true);
        benchmark::DoNotOptimize(buffer.Points().data());
    }
    state.counters["points"] = static_cast<double>(buffer.Points().size());
}
BENCHMARK(BM_AttachWithDerive)->Unit(benchmark::kMillisecond);

void BM_RebuildStaveAndReadItsPoints(benchmark::State& state)
{
    bench::DescribeRun(state, "one staff's tempo points rebuilt and read",
                       {bench::TimeAtMost(20, "us")});
    TempoScore& score = tempoScore();
    BenchTempoScore host(score.header, score.context);
    CGrCtTempoBuffer buffer(&host);
    std::uint8_t* stave = score.selectStave();
    const int first = WalkStartMeasure(stave);
    int read = 0;
    for (auto _ : state) {
        GrCtRebuildStave(score.context, stave, 0, 0, first, first + kMeasures, 0);
        // Carried from call to call as the reading position, so it must start again at -1 for each
        // pass.
        int index = -1;
        std::uint32_t dX = 0;
        int value = 0;
        int atStart = 0;
        // Reset in each pass, so the counter reports the points of one reading and not a sum.
        read = 0;
        while (GrCtNextTempoPoint(score.context, 0, first, first + kMeasures, &index, &dX, &value,
                                  &atStart) == 1)
            ++read;
        benchmark::DoNotOptimize(read);
    }
    state.counters["points"] = read;
}
BENCHMARK(BM_RebuildStaveAndReadItsPoints)->Unit(benchmark::kMicrosecond);

void BM_ApplyCurve(benchmark::State& state)
{
    bench::DescribeRun(state, "a curve of 200 tempo points applied",
                       {bench::TimeAtMost(0.5, "ms")});
    TempoScore& score = tempoScore();
    BenchTempoScore host(score.header, score.context);
    CGrCtTempoBuffer buffer(&host);
    std::uint8_t* stave = score.selectStave();
    CGrCtCurve curve;
    // 2280 is the stave's width, 2380 - 100.
    curve.SetRanges(0, 2280, kTempoMinimum, kTempoMaximum);
    // Points lie at x 5 to 1995, just short of the closing barline at 2000; the values climb from
    // 60 to 159 twice.
    for (int n = 0; n < kCurvePoints; ++n)
        curve.AddPoint(5 + n * 10, 60 + n % 100, kPointKindUser);
    for (auto _ : state) {
        state.PauseTiming();
        // Binds the stave again before each apply, outside the time.
        buffer.BindStaveOnCursor(stave, 0, 0);
        state.ResumeTiming();
        buffer.ApplyCurve(curve);
    }
    state.counters["points"] = static_cast<double>(buffer.Points().size());
}
BENCHMARK(BM_ApplyCurve)->Unit(benchmark::kMillisecond);

void BM_RandomInserts(benchmark::State& state)
{
    bench::DescribeRun(state, "3,000 random tempo point inserts", {bench::TimeAtMost(5, "ms")});
    // A fixed seed, so every run inserts the same points in the same order.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> measures(1, 600);
    // Offsets stay within a measure, 0 to 383. With 600 measures that makes 230,400 positions for
    // 3,000 points, so a few may coincide.
    std::uniform_int_distribution<std::uint32_t> offsets(0, kWholeNote - 1);
    std::vector<ControllerPoint> points(kRandomInserts);
    for (ControllerPoint& point : points) {
        point.nMeasure = static_cast<std::int16_t>(measures(random));
        point.dX = offsets(random);
        point.nValue = 100;
    }
    CGrCtTempoBuffer buffer;
    for (auto _ : state) {
        // Emptying the buffer is part of the measured time; each pass then grows it from nothing.
        buffer.ClearPoints();
        for (const ControllerPoint& point : points)
            buffer.InsertPoint(point, true);
        benchmark::DoNotOptimize(buffer.Points().data());
    }
}
BENCHMARK(BM_RandomInserts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
