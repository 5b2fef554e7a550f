// Note entry and the delete tool at the pace of mouse editing and of the
// conversions that enter every note through them.
//
// A system of four staves 2280 units wide and 80 high, each a clef and 16
// measures; 1,000 notes and rests entered one by one at random points (a
// random stave, x, staff position, value and direction; many join chords),
// then deleted at their points with the delete tool. Layout goes through a
// score host without a view and MIDI through a recording link. Target in
// release on one core: at most 20 us per insertion and per deletion on
// average.

#include "bench_host.h"
#include "bench_score.h"
#include "bench_target.h"
#include "editops/note_deletion.h"
#include "editops/note_insertion.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_styles.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int kStaves = 4;
constexpr int kMeasures = 16;
constexpr int kLeft = 100;
constexpr int kWidth = 2280;
constexpr int kHeight = 80;
constexpr int kPitch = 200;
constexpr int kNotes = 1000;

struct EntryPoint {
    int stave;
    SPoint page;
};

struct EntryScore {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::unique_ptr<CBenchHost> host;
    ScoreHostLookup previousLookup;
    RecordingMidiLink midi;

    EntryScore()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        host = std::make_unique<CBenchHost>(header, context, true);
        InitUndoBaseline(header);
        SetUndoGate(header, 0);
        previousLookup = SetScoreHostLookup(
            [this](ScoreContext* c) -> IScoreHost* { return c == context ? host.get() : nullptr; });
        InsertPage(header, context, kSelectNext);
        InsertSystem(header, context, kSelectNext,
                     {kLeft, 80, kLeft + kWidth, static_cast<std::int16_t>(80 + kPitch * kStaves)});
        for (int stave = 0; stave < kStaves; ++stave) {
            const auto top = static_cast<std::int16_t>(100 + kPitch * stave);
            InsertStave(context, kSelectNext,
                        {kLeft, top, kLeft + kWidth, static_cast<std::int16_t>(top + kHeight)});
            FirstObject(context, 0);
            add(OT_CLEF, 10, 30)[16] = 1;
            for (int measure = 1; measure < kMeasures; ++measure) {
                const int x = 40 + measure * (kWidth - 40) / kMeasures;
                add(OT_BARL, x - 2, x + 2);
            }
        }
        // An A4 page at 300 dpi: selecting the page makes it the page image
        // size that the point lookups clip to.
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        PageFormat& format = GetScoreCursor(context, 0)->m_pPage->m_Format;
        format.m_awWords[1] = 2;
        format.m_awWords[7] = 3508;
        UnselectPage(context, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
    }
    ~EntryScore()
    {
        SetScoreHostLookup(std::move(previousLookup));
        CloseJournal(header);
    }
    EntryScore(const EntryScore&) = delete;
    EntryScore& operator=(const EntryScore&) = delete;

    std::uint8_t* add(int type, int left, int right)
    {
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(left), 0,
                                                        static_cast<std::int16_t>(right), kHeight};
        return record;
    }
    void selectStave(int stave) { SelectStave(context, 0, stave); }
};

std::vector<EntryPoint> entryPoints()
{
    std::mt19937 random(17);
    std::vector<EntryPoint> points;
    for (int n = 0; n < kNotes; ++n) {
        const int stave = static_cast<int>(random() % kStaves);
        const int x = 50 + static_cast<int>(random() % (kWidth - 70));
        const int position = 120 + static_cast<int>(random() % 25);
        points.push_back({stave, {kLeft + x, 100 + kPitch * stave + (136 - position) * 10}});
    }
    return points;
}

NoteEntry entryOf(int n)
{
    NoteEntry entry;
    entry.m_bValue = static_cast<std::uint8_t>(3 + n % 4);
    entry.m_bFlags = n % 3 == 0 ? kStemDown : kStemUp;
    entry.m_bNote = n % 7 != 0;
    return entry;
}

// The number of notes that went in.
int insertAll(EntryScore& score, const std::vector<EntryPoint>& points)
{
    int inserted = 0;
    for (int n = 0; n < kNotes; ++n) {
        const EntryPoint& at = points[static_cast<std::size_t>(n)];
        score.selectStave(at.stave);
        inserted += InsertNoteAt(score.context, at.page, entryOf(n)) > 0 ? 1 : 0;
    }
    return inserted;
}

void BM_InsertNotes(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 notes entered at random points",
                       {bench::AtMost("per_note", 20e-6, "s")});
    const std::vector<EntryPoint> points = entryPoints();
    int inserted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto score = std::make_unique<EntryScore>();
        state.ResumeTiming();
        inserted = insertAll(*score, points);
        state.PauseTiming();
        score.reset();
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kNotes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["inserted"] = inserted;
}

void BM_DeleteNotes(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 notes deleted at their points",
                       {bench::AtMost("per_note", 20e-6, "s")});
    const std::vector<EntryPoint> points = entryPoints();
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto score = std::make_unique<EntryScore>();
        insertAll(*score, points);
        state.ResumeTiming();
        deleted = 0;
        for (const EntryPoint& at : points) {
            score->selectStave(at.stave);
            deleted += DeleteAtPoint(score->context, at.page) == 0 ? 1 : 0;
        }
        state.PauseTiming();
        score.reset();
        state.ResumeTiming();
    }
    state.counters["per_note"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kNotes,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["deleted"] = deleted;
}

} // namespace

BENCHMARK(BM_InsertNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteNotes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
