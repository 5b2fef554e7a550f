// Speed of the editor state's tool choice and of making the palettes.
//
// Targets on one core of a release build:
//   SelectTool with its cursor choice (a note tool and back)   at most 1 us
//   the eleven palettes created offscreen, buttons and icons   at most 30 ms

#include "bench_run.h"
#include "editing/editor_state.h"
#include "palettes/qt_palette_bars.h"
#include "palettes/tool_cursor_library.h"
#include "palettes/tool_parameter_dialogs.h"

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
    for (auto _ : state) {
        CToolCursorLibrary cursors;
        benchmark::DoNotOptimize(cursors.Load());
    }
}
BENCHMARK(BM_LoadToolCursors)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
