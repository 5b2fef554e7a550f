// The articulation tool, Properties mode and a staff symbol tool's refusal
// on a large score with undo and a recording MIDI link.
//
// The score: 64 pages x 12 systems x 4 staves 400 units high, each stave a
// clef, an mf dynamics mark and 16 chords of one note. Targets in release on
// one core:
//   Staccato clicked on a stem of a selected page: every stem of the page
//   marked, in one edit holding the whole score           at most 30 ms
//   Properties on an mf, applied to every mf of the score  at most 40 ms
//   a Change-mode hairpin drag that finds no hairpin,
//   its stave edit rolled back                             at most 300 us
// Each run's edit is undone outside the time.

#include "bench_run.h"
#include "bench_target.h"
#include "chord_score.h"
#include "dialogs/object_properties_dlg.h"
#include "dialogs/properties_dialogs.h"
#include "editing/editor_state.h"
#include "notation_tools/articulation_tool.h"
#include "notation_tools/properties_mode.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "store/records/mark_records.h"
#include "support/recording_midi_link.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kPages = 64;
constexpr int kSystems = 12;
constexpr int kStaves = 4;
constexpr int kStaffGap = 600;
constexpr int kChords = 16;
constexpr int kChordWidth = 100;
constexpr int kMezzoForte = 7;
constexpr int kStaccato = 16434;
constexpr int kCrescendoTool = 16504;
// The page the articulation tool is clicked on, and its first stem's box.
constexpr int kClickedPage = 31;
constexpr int kStemTop = 0;
constexpr int kStemBottom = 160;
// The dynamics mark of every stave, stave-relative.
constexpr int kMarkLeft = 40;
constexpr int kMarkTop = 450;

int StemX(int n)
{
    return 200 + kChordWidth * n;
}

// The score, with undo and the recording link.
class SymbolScore
{
public:
    SymbolScore()
        : m_Score(kPages, kSystems, kStaves, kStaffGap, [](BenchStaves& s, int) {
              s.Add(OT_CLEF, Box(10, 0, 30, 80));
              DynamicView(s.Add(OT_DYNS, Box(kMarkLeft, kMarkTop, kMarkLeft + 60, kMarkTop + 40)))
                  .m_bMark = kMezzoForte;
              for (int n = 0; n < kChords; ++n)
                  s.Chord(Box(StemX(n), kStemTop, StemX(n) + 12, kStemBottom), 128 + n % 8);
          })
    {
        EnableUndo(m_Score.Header(), 1);
    }

    CScore& Score() { return m_Score.Score(); }
    // Cursor 0 on stave 0 of system 0 of the page.
    void SelectFirstStave(int page)
    {
        ScoreContext* context = m_Score.Context();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, page);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
    }
    ScoreContext* Context() { return m_Score.Context(); }
    void Undo() { ::Undo(m_Score.Header(), nullptr); }

private:
    RecordingMidiLink m_Midi;
    BenchScore m_Score;
};

// The palette's click on a tool: it alone checked, for the benchmark's time.
class CheckedTool
{
public:
    explicit CheckedTool(int tool)
    {
        TheEditorState().ClearToolChecks(true);
        TheEditorState().SelectTool(tool);
    }
    ~CheckedTool() { TheEditorState().ClearToolChecks(true); }
    CheckedTool(const CheckedTool&) = delete;
    CheckedTool& operator=(const CheckedTool&) = delete;
};

void BM_StaccatoOverASelectedPage(benchmark::State& state)
{
    bench::DescribeRun(state, "Staccato over a selected page", {bench::TimeAtMost(30, "ms")});
    SymbolScore score;
    const BenchModeScope mode(kModeInsert);
    const CheckedTool staccato(kStaccato);
    score.SelectFirstStave(kClickedPage);
    GetScoreCursor(score.Context(), 0)->m_pPage->m_abKept[0] |= kNodeSelected;
    // The upper half of the first stem.
    const SPoint click = {kBenchStaffLeft + StemX(0) + 5, 200 + kStemTop + 20};
    for (auto _ : state) {
        const int applied = ApplyArticulationAt(score.Score(), click);
        state.PauseTiming();
        if (applied == 0) {
            state.SkipWithError("the click marked no stem");
            break;
        }
        score.Undo();
        score.SelectFirstStave(kClickedPage);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StaccatoOverASelectedPage)->Unit(benchmark::kMillisecond);

// The Object Properties dialog answered at once: another velocity, for
// every mark of the kind.
class ApplyToAllDialogs : public IPropertiesDialogs
{
public:
    ApplyToAllDialogs() : m_pPrevious(SetPropertiesDialogs(this)) {}
    ~ApplyToAllDialogs() override { SetPropertiesDialogs(m_pPrevious); }
    ApplyToAllDialogs(const ApplyToAllDialogs&) = delete;
    ApplyToAllDialogs& operator=(const ApplyToAllDialogs&) = delete;

    bool RunObjectProperties(ObjectPropertiesDlg& dialog) override
    {
        dialog.nFirst = dialog.nFirst == 90 ? 70 : 90;
        dialog.bApplyToAll = true;
        return true;
    }

private:
    IPropertiesDialogs* m_pPrevious;
};

void BM_DynamicsApplyToAll(benchmark::State& state)
{
    bench::DescribeRun(state, "Properties on an mf applied to every mf",
                       {bench::TimeAtMost(40, "ms")});
    SymbolScore score;
    const BenchModeScope mode(kModeInsert);
    const ApplyToAllDialogs dialogs;
    const int x = kBenchStaffLeft + kMarkLeft + 30;
    const int y = 200 + kMarkTop + 20;
    const LRect at{x, y, x, y};
    for (auto _ : state) {
        state.PauseTiming();
        score.SelectFirstStave(kClickedPage);
        state.ResumeTiming();
        const int shown = ShowObjectProperties(score.Score(), at, ToolViewExtras{});
        state.PauseTiming();
        if (shown == 0) {
            state.SkipWithError("the click opened no properties");
            break;
        }
        score.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DynamicsApplyToAll)->Unit(benchmark::kMillisecond);

void BM_RefusedHairpinChange(benchmark::State& state)
{
    bench::DescribeRun(state, "a refused hairpin drag rolled back", {bench::TimeAtMost(300, "us")});
    SymbolScore score;
    const BenchModeScope mode(kModeChange);
    score.SelectFirstStave(kClickedPage);
    // Over the chords, where no hairpin lies.
    const LRect drag{kBenchStaffLeft + StemX(2), 200 + 500, kBenchStaffLeft + StemX(6), 200 + 540};
    for (auto _ : state) {
        if (OnHairpinTool(score.Score(), kCrescendoTool, drag, false) != 0) {
            state.SkipWithError("the drag found a hairpin");
            break;
        }
    }
}
BENCHMARK(BM_RefusedHairpinChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
