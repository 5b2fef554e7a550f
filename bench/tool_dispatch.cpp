// Speed of the editor state's tool choice, of making the palettes, and of
// a barline click through the tool dispatch.
//
// Targets on one core of a release build:
//   SelectTool with its cursor choice (a note tool and back)   at most 1 us
//   the eleven palettes created offscreen, buttons and icons   at most 30 ms
//   a barline click in a four-stave system of a 64-page score  at most 1 ms
//   its undo                                                   at most 1 ms

#include "bench_run.h"
#include "bench_target.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "palettes/qt_palette_bars.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"
#include "store/midi_link.h"
#include "store/undo_journal.h"
#include "notation_tools/tool_dispatch.h"
#include "vov_bench_score.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{

// Each iteration clicks a note and then a beam and a dot beside it, as the
// keyboard and palettes do, each click choosing its cursor.
void BM_SelectToolWithCursor(benchmark::State& state)
{
    bench::DescribeRun(state, "a tool chosen with its cursor", {bench::TimeAtMost(1, "us")});
    CEditorState editor;
    const int clicks[] = {16404, 16410, 16432, 16405};
    for (auto _ : state) {
        for (const int id : clicks)
            benchmark::DoNotOptimize(editor.SelectTool(id));
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_SelectToolWithCursor);

void BM_CreateElevenPalettes(benchmark::State& state)
{
    bench::DescribeRun(state, "the eleven palettes created", {bench::TimeAtMost(30, "ms")});
    CEditorState editor;
    CToolCursorLibrary cursors;
    CToolParameterDialogs dialogs;
    for (auto _ : state) {
        QWidget owner;
        CQtPaletteBars bars(editor, cursors, dialogs);
        bars.CreateWindows(&owner);
        benchmark::DoNotOptimize(bars.Window(10));
    }
}
BENCHMARK(BM_CreateElevenPalettes)->Unit(benchmark::kMillisecond);

void BM_LoadToolCursors(benchmark::State& state)
{
    bench::DescribeRun(state, "the tool cursors loaded");
    for (auto _ : state) {
        CToolCursorLibrary cursors;
        benchmark::DoNotOptimize(cursors.Load());
    }
}
BENCHMARK(BM_LoadToolCursors)->Unit(benchmark::kMillisecond);

// A MIDI link that only counts what the edits ask of it, installed while it
// lives.
class CCountingMidiLink : public IMidiLink
{
public:
    CCountingMidiLink() : m_pPrevious(SetMidiLink(this)) {}
    ~CCountingMidiLink() override { SetMidiLink(m_pPrevious); }
    CCountingMidiLink(const CCountingMidiLink&) = delete;
    CCountingMidiLink& operator=(const CCountingMidiLink&) = delete;

    std::uint16_t InsertVoiceEvent(ScoreHeader*, ScoreContext*, const VoiceEventRequest&) override
    {
        ++m_nCalls;
        return 0;
    }
    void RebuildBarMap(ScoreHeader*, ScoreContext*) override { ++m_nCalls; }
    int RebuildMidi(ScoreContext*, int, int) override
    {
        ++m_nCalls;
        return 0;
    }
    void RefreshMidiFrom(ScoreContext*, int, int, int, int, int) override { ++m_nCalls; }
    void RefreshMidiMeasure(ScoreContext*, int, int) override { ++m_nCalls; }

    int m_nCalls = 0;

private:
    IMidiLink* m_pPrevious;
};

// A 64-page score of four systems of four staves with a click on the
// middle of a stave of page 32 with the Barline tool in Insert mode.
struct BarlineClickScore {
    CEMFDoc doc;
    CCountingMidiLink midi;
    std::uint32_t savedMode = EditModeWord();

    BarlineClickScore()
    {
        BuildVovBenchScore(doc, VovBenchShape{});
        ScoreContext* context = doc.GetScore()->GetContext();
        SetCurrentScoreHeader(doc.GetHeader());
        EnableUndo(doc.GetHeader(), 1);
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 31);
        SelectSystem(context, 0, 0);
        SelectStave(context, 0, 0);
        SetEditModeWord(kModeInsert);
    }
    ~BarlineClickScore() { SetEditModeWord(savedMode); }
    BarlineClickScore(const BarlineClickScore&) = delete;
    BarlineClickScore& operator=(const BarlineClickScore&) = delete;

    int Click()
    {
        LRect rect{1200, 150, 1200, 150};
        return ApplyToolAt(*doc.GetScore(), kBarlineTool, rect, ToolViewExtras{});
    }
    void Undo() { ::Undo(doc.GetHeader(), nullptr); }

    static constexpr int kBarlineTool = 16456;
};

void BM_BarlineClick(benchmark::State& state)
{
    bench::DescribeRun(state, "a barline click in a 64-page score", {bench::TimeAtMost(1, "ms")});
    BarlineClickScore score;
    if (score.Click() == 0) {
        state.SkipWithError("the click inserted no barline");
        return;
    }
    score.Undo();
    for (auto _ : state) {
        benchmark::DoNotOptimize(score.Click());
        state.PauseTiming();
        score.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BarlineClick)->Unit(benchmark::kMicrosecond);

void BM_BarlineClickUndo(benchmark::State& state)
{
    bench::DescribeRun(state, "the Undo of a barline click", {bench::TimeAtMost(1, "ms")});
    BarlineClickScore score;
    for (auto _ : state) {
        state.PauseTiming();
        score.Click();
        state.ResumeTiming();
        score.Undo();
    }
}
BENCHMARK(BM_BarlineClickUndo)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
