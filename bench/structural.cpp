// Structural commands of the score document through its router, on a score
// of 64 pages of 12 systems of 4 staves (the last page one system short),
// each stave holding 60 records (the
// systems a new score's first page takes, laid out onto pages by
// transactions that add systems at its end): Remove System, Insert Below
// and the Undo of each, and one refresh of the state of every command the
// menus and toolbars show.
// Targets on one core in release: at most 40 ms for each command and each
// Undo, 0.5 ms for the refresh.

#include "app/cmd_target.h"
#include "app/command_table.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/process_services.h"
#include "app/score_document.h"
#include "bench_run.h"
#include "bench_target.h"
#include "laid_out_score.h"
#include "store/score_cursor.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <set>

namespace
{

constexpr int kPages = 64;
constexpr int kSystemsPerPage = 12;
constexpr int kStaves = 4;
constexpr int kRecords = 60;
// The last page keeps room for one system: a score part holds at most 64
// pages, and an inserted system moves one system of every page below it
// onto the next.
constexpr int kSystems = kPages * kSystemsPerPage - 1;
constexpr int kRemoveSystem = 32833;
constexpr int kInsertSystemBelow = 32830;
constexpr int kUndo = 57643;

struct LargeScoreDocument {
    CDocTemplate docTemplate{kDocKindScore, 0, {}, {}, 0};
    std::uint32_t modes = 0;
    int m_nCreated = 0;
    CScoreDocument doc{docTemplate, ScoreDocumentContext{&modes, nullptr, nullptr, nullptr}};

    LargeScoreDocument()
    {
        m_nCreated = BuildLaidOutScore(doc.GetModel(), {.staves = kStaves, .systems = kSystems,
                                                         .systemsPerPage = kSystemsPerPage, .records = kRecords})
                         ? 1
                         : 0;
    }
    // The systems of the score part, page by page (the layout moves
    // systems up onto the page a removal shortened).
    int Systems() { return CountLaidOutSystems(doc.GetModel()); }
    // Cursor 0 on a system in the middle of the score.
    void SelectMiddleSystem()
    {
        ScoreContext* context = doc.GetModel().GetScore()->GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, kPages / 2);
        SelectSystem(context, 0, kSystemsPerPage / 2);
    }
};

// Times a structural command on the middle system, then undoes it untimed;
// counts the runs that left `systemsAfter` systems.
void timeCommand(benchmark::State& state, int command, int systemsAfter, const char* counter)
{
    LargeScoreDocument score;
    if (score.m_nCreated == 0) {
        state.SkipWithError("the score could not be made");
        return;
    }
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        score.SelectMiddleSystem();
        state.ResumeTiming();
        RouteCommand(command, {&score.doc});
        state.PauseTiming();
        done += score.Systems() == systemsAfter ? 1 : 0;
        RouteCommand(kUndo, {&score.doc});
        state.ResumeTiming();
    }
    state.counters[counter] = done;
}

// Gives the command untimed, then times its Undo.
void timeUndo(benchmark::State& state, int command)
{
    LargeScoreDocument score;
    if (score.m_nCreated == 0) {
        state.SkipWithError("the score could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        score.SelectMiddleSystem();
        RouteCommand(command, {&score.doc});
        state.ResumeTiming();
        RouteCommand(kUndo, {&score.doc});
    }
}

void BM_RemoveSystem(benchmark::State& state)
{
    bench::DescribeRun(state, "Remove System on a 64-page score", {bench::TimeAtMost(40, "ms")});
    timeCommand(state, kRemoveSystem, kSystems - 1, "removed");
}
BENCHMARK(BM_RemoveSystem)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_UndoRemoveSystem(benchmark::State& state)
{
    bench::DescribeRun(state, "Undo of Remove System", {bench::TimeAtMost(40, "ms")});
    timeUndo(state, kRemoveSystem);
}
BENCHMARK(BM_UndoRemoveSystem)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_InsertSystemBelow(benchmark::State& state)
{
    bench::DescribeRun(state, "Insert Below on a 64-page score", {bench::TimeAtMost(40, "ms")});
    timeCommand(state, kInsertSystemBelow, kSystems + 1, "inserted");
}
BENCHMARK(BM_InsertSystemBelow)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_UndoInsertSystemBelow(benchmark::State& state)
{
    bench::DescribeRun(state, "Undo of Insert Below", {bench::TimeAtMost(40, "ms")});
    timeUndo(state, kInsertSystemBelow);
}
BENCHMARK(BM_UndoInsertSystemBelow)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RefreshEveryCommandState(benchmark::State& state)
{
    bench::DescribeRun(state, "the state of every command refreshed",
                       {bench::TimeAtMost(500, "us")});
    LargeScoreDocument score;
    if (score.m_nCreated == 0) {
        state.SkipWithError("the score could not be made");
        return;
    }
    score.SelectMiddleSystem();
    std::set<int> ids;
    const CommandTable& table = GetCommandTable();
    for (const MenuEntry& entry : table.menu)
        if (entry.kind == MenuEntry::Kind::Item)
            ids.insert(entry.id);
    for (const ToolbarEntry& toolbar : table.toolbars)
        for (const ToolbarButton& button : toolbar.buttons)
            if (button.id != 0)
                ids.insert(button.id);
    state.counters["commands"] = static_cast<double>(ids.size());
    for (auto _ : state)
        for (int id : ids)
            benchmark::DoNotOptimize(UpdateCommand(id, {&score.doc}));
}
BENCHMARK(BM_RefreshEveryCommandState)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    return RunBenchmarks(argc, argv);
}
