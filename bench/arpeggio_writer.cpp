// Speed of the arpeggio table's writer: 100 strokes written into a page of
// 12 staves (six systems of two), each stave holding ten chords of one stem.
// 96 strokes stand left of a chord of their own stave; 4 run through both
// staves of a system and are written in both with one id. The score is
// built again outside the timing before every write.
//
// Target on one core of a release build: CLocArpeggioTable::WriteToScore at
// most 1 ms.

#include "bench_score.h"
#include "bench_target.h"
#include "twelve_staves.h"
#include "editops/stave_walks.h"
#include "recognition/localizers/arpeggio_table.h"
#include "recognition/localizers/loc_interface.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/staff_table.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace
{

using namespace twelve_staves;

constexpr int kChords = 10;
// Strokes of one stave, on its first chords; the systems before
// kCrossSystems also get one stroke through both staves at their last chord.
constexpr int kStrokesPerStave = 8;
constexpr int kCrossSystems = 4;
int ChordX(int chord)
{
    return 200 + 200 * chord;
}

// A chord of one stem at page x `left`, 20 pixels wide, over the whole
// stave, its stem at its right edge; cursor 0 holds the stave.
void AddChord(ScoreContext* context, int left)
{
    const int top = -10;
    const int bottom = kStaffHeight + 10;
    std::uint8_t* chord = InsertObjectAtX(context, 0, left - kLeft + 10, sizeof(ChordRecord), OT_VRTE);
    if (chord == nullptr)
        return;
    ChordRecord& record = RecordView<ChordRecord>(chord);
    record.m_bStems = 1;
    SetSRect(record.m_Header.m_rcBox, left - kLeft, top, left - kLeft + 20, bottom);
    GoToObject(context, 0, GetObjectOffset(context, 0) + static_cast<int>(sizeof(ChordRecord)));
    std::uint8_t* stem = NewObject(context, 0, sizeof(StemRecord), OT_STEM);
    if (stem != nullptr)
        SetSRect(RecordView<StemRecord>(stem).m_Header.m_rcBox, left - kLeft + 18, top, left - kLeft + 20, bottom);
}

// One page of six systems of two staves with their chords, made current.
struct ChordPage {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;

    ChordPage()
    {
        header = NewScoreHeader();
        context = StartBenchScore(header);
        InsertPage(header, context, kSelectNext);
        for (int system = 0; system < kSystems; ++system) {
            const int first = system * kStavesPerSystem;
            InsertSystem(header, context, kSelectNext,
                         {Edge(kLeft), Edge(StaveTop(first)), Edge(kRight),
                          Edge(StaveTop(first + kStavesPerSystem - 1) + 4 * kSpacing)});
            for (int s = first; s < first + kStavesPerSystem; ++s) {
                InsertStave(context, kSelectNext, {Edge(kLeft), Edge(StaveTop(s)), Edge(kRight),
                                                   Edge(StaveTop(s) + 4 * kSpacing)});
                for (int chord = 0; chord < kChords; ++chord)
                    AddChord(context, ChordX(chord));
            }
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
    }
    ~ChordPage() { CloseJournal(header); }
    ChordPage(const ChordPage&) = delete;
    ChordPage& operator=(const ChordPage&) = delete;
};

// The localizer's staves over the page's staves.
struct StaffLines {
    PageDescriptor page = PageSize();
    StaffRecords records;

    explicit StaffLines(CLocalizer& localizer) { records.SetStaves(localizer, page); }
};

// The "arpg" records of the page.
int CountArpeggios(ScoreContext* context)
{
    int count = 0;
    for (int system = 0; SelectSystem(context, kWorkCursor, system) != 0; ++system)
        for (int stave = 0; SelectStave(context, kWorkCursor, stave) != 0; ++stave)
            for (std::uint8_t* o = FirstObject(context, kWorkCursor); o != nullptr; o = NextObject(context, kWorkCursor))
                count += GetObjectType(o) == OT_ARPG ? 1 : 0;
    return count;
}

// The 100 strokes, six pixels wide, just left of their chords.
void AddStrokes(CLocArpeggioTable& table)
{
    for (int s = 0; s < kStaves; ++s)
        for (int chord = 0; chord < kStrokesPerStave; ++chord)
            table.AddCandidate(ChordX(chord) - 10, StaveTop(s) - 5, ChordX(chord) - 4,
                               StaveTop(s) + 4 * kSpacing + 5, s);
    for (int system = 0; system < kCrossSystems; ++system) {
        const int first = system * kStavesPerSystem;
        table.AddCandidate(ChordX(kChords - 1) - 10, StaveTop(first) - 5, ChordX(kChords - 1) - 4,
                           StaveTop(first + 1) + 4 * kSpacing + 5, first);
    }
}

void BM_ArpeggioWriteToScore(benchmark::State& state)
{
    bench::DescribeRun(state, "100 arpeggios written into a 12-stave page",
                       {bench::TimeAtMost(1, "ms")});
    auto localizer = std::make_unique<CLocalizer>();
    const StaffLines lines(*localizer);
    CLocArpeggioTable& table = localizer->Arpeggios();
    int strokes = 0;
    int walked = 0;
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<ChordPage>();
        table.Reset();
        AddStrokes(table);
        strokes = table.GetCount();
        state.ResumeTiming();
        walked = table.WriteToScore(page->context, 0);
        benchmark::DoNotOptimize(walked);
        state.PauseTiming();
        ResetCursor(page->context, kWorkCursor);
        SelectScorePart(page->context, kWorkCursor, 0);
        SelectPage(page->context, kWorkCursor, 0);
        records = CountArpeggios(page->context);
        page.reset();
        state.ResumeTiming();
    }
    state.counters["strokes"] = strokes;
    state.counters["walked"] = walked;
    state.counters["records"] = records;
}
BENCHMARK(BM_ArpeggioWriteToScore)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
