// Speed of the mouse's note editing in a large score with undo: a click of
// the "Note 1/8" tool with the column layout, beam repair and journal step
// it makes, Edit > Special > Beam Notes over a selected system, and the
// pass that lays a stave's chords out again.
//
// A 64-page score of four systems of four staves; the system edited is the
// first of page 32, its staves 80 high with a clef and 16 measures. Targets
// on one core of a release build:
//   a "Note 1/8" click, median                           at most 100 us
//   Beam Notes over 4 staves x 32 selected eighths        at most 2 ms
//   CheckVoiceDurations over 60 chords of a stave         at most 300 us

#include "app/process_services.h"
#include "bench_run.h"
#include "bench_target.h"
#include "editing/edit_mode.h"
#include "editops/note_insertion.h"
#include "notation_tools/stem_commands.h"
#include "notation_tools/tool_dispatch.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vov_bench_score.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kStaves = 4;
constexpr int kMeasures = 16;
constexpr int kLeft = 100;
constexpr int kWidth = 2280;
constexpr int kHeight = 80;
constexpr int kPitch = 200;
constexpr int kTop = 300;
constexpr int kEditedPage = 31;
constexpr int kEighthTool = 16404;

// The score, its edited system laid out as a real one, cursor 0 on its
// first stave; Insert mode and undo on while it lives.
struct EditedScore {
    CEMFDoc doc;
    RecordingMidiLink midi;
    std::uint32_t savedMode = EditModeWord();

    EditedScore()
    {
        BuildVovBenchScore(doc, VovBenchShape{64, 4, kStaves, 0});
        ScoreContext* context = Context();
        SetCurrentScoreHeader(doc.GetHeader());
        EnableUndo(doc.GetHeader(), 1);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, kEditedPage);
        SelectSystem(context, 0, 0);
        *GetSystemRect(context, 0) = {kLeft, kTop - 100, kLeft + kWidth,
                                      static_cast<std::int16_t>(kTop + kPitch * kStaves)};
        for (int stave = kStaves - 1; stave >= 0; --stave) {
            SelectStave(context, 0, stave);
            const auto top = static_cast<std::int16_t>(kTop + kPitch * stave);
            GetStaveHeader(context, 0)->m_rcStaff = {kLeft, top, kLeft + kWidth,
                                                     static_cast<std::int16_t>(top + kHeight)};
            add(OT_CLEF, 10, 30)[16] = 1;
            for (int measure = 1; measure < kMeasures; ++measure) {
                const int x = 40 + measure * (kWidth - 40) / kMeasures;
                add(OT_BARL, x - 2, x + 2);
            }
        }
        SetEditModeWord(kModeInsert);
    }
    ~EditedScore() { SetEditModeWord(savedMode); }
    EditedScore(const EditedScore&) = delete;
    EditedScore& operator=(const EditedScore&) = delete;

    ScoreContext* Context() { return doc.GetScore()->GetContext(); }
    CScore& Score() { return *doc.GetScore(); }
    std::uint8_t* add(int type, int left, int right)
    {
        ScoreContext* context = Context();
        GoToObject(context, 0, GetStaveHeader(context, 0)->m_nLastObject);
        std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[type].m_bSize, type);
        reinterpret_cast<VovObject*>(record)->m_rcBox = {static_cast<std::int16_t>(left), 0,
                                                         static_cast<std::int16_t>(right), kHeight};
        return record;
    }
    // The page y of a staff position of the stave.
    static int YOf(int stave, int position)
    {
        return kTop + kPitch * stave + (136 - position) * 10;
    }
    // `count` eighths across the stave, up and down in turn.
    void Eighths(int stave, int count)
    {
        SelectStave(Context(), 0, stave);
        for (int n = 0; n < count; ++n) {
            NoteEntry entry;
            entry.m_bValue = 5;
            entry.m_bFlags = kStemFlagged | (n % 2 == 0 ? kStemUp : kStemDown);
            entry.m_bNote = true;
            const int x = kLeft + 60 + n * (kWidth - 100) / count;
            InsertNoteAt(Context(), {x, YOf(stave, 126 + n % 8)}, entry);
        }
    }
};

void BM_NoteToolClick(benchmark::State& state)
{
    bench::DescribeRun(state, "a Note 1/8 click in a 64-page score",
                       {bench::TimeAtMost(100, "us")});
    EditedScore score;
    score.Eighths(0, 16);
    SelectStave(score.Context(), 0, 1);
    int x = kLeft + 50;
    for (auto _ : state) {
        LRect rect{x, EditedScore::YOf(1, 130), x, EditedScore::YOf(1, 130)};
        if (ApplyToolAt(score.Score(), kEighthTool, rect, ToolViewExtras{}) == 0) {
            state.SkipWithError("the click entered no note");
            return;
        }
        state.PauseTiming();
        Undo(score.doc.GetHeader(), nullptr);
        SelectStave(score.Context(), 0, 1);
        x = x >= kLeft + kWidth - 100 ? kLeft + 50 : x + 37;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NoteToolClick)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BeamNotesOverASystem(benchmark::State& state)
{
    bench::DescribeRun(state, "Beam Notes over a system of 4 staves", {bench::TimeAtMost(2, "ms")});
    EditedScore score;
    for (int stave = 0; stave < kStaves; ++stave)
        score.Eighths(stave, 32);
    GetScoreCursor(score.Context(), 0)->m_pSystem->m_abKept[0] |= kNodeSelected;
    int groups = 0;
    for (auto _ : state) {
        // Beaming the same notes again replaces the groups: every pass does
        // the whole work.
        groups = BeamSelectedNotes(score.Score());
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = groups;
}
BENCHMARK(BM_BeamNotesOverASystem)->Unit(benchmark::kMillisecond);

void BM_CheckVoiceDurations(benchmark::State& state)
{
    bench::DescribeRun(state, "voice durations of 60 chords checked",
                       {bench::TimeAtMost(300, "us")});
    EditedScore score;
    score.Eighths(2, 60);
    SelectStave(score.Context(), 0, 2);
    int laid = 0;
    for (auto _ : state) {
        laid = CheckVoiceDurations(score.Score(), true, 1);
        benchmark::DoNotOptimize(laid);
    }
    state.counters["chords"] = laid;
}
BENCHMARK(BM_CheckVoiceDurations)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices({});
    const int result = RunBenchmarks(argc, argv);
    RemoveProcessServices();
    return result;
}
