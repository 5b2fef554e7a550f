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
#include "vov_bench_score.h"
#include "dialogs/new_doc_dialog.h"
#include "store/score_cursor.h"
#include "editops/system_staves.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/score_object.h"
#include "vovdoc/commands/structure_steps.h"

#include <benchmark/benchmark.h>
#include <algorithm>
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
        NewScoreSettings record = StoredNewDocumentRecord();
        const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
        record.m_StaffTable.m_nCount = kStaves;
        for (int n = 0; n < kStaves; ++n) {
            record.m_StaffTable.m_aEntries[n] = staff;
            record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
        }
        record.m_nStavesPerSystem = kStaves;
        record.m_nSystems = kMaxSystems;
        const int system = kStaves * (100 + staff.m_nGapBelow);
        record.m_Format.m_awWords[7] = static_cast<std::uint16_t>(400 + kSystemsPerPage * system + 50);
        CEMFDoc& model = doc.GetModel();
        m_nCreated = CreateFromNewDocDialog(model, record);
        layOut();
        for (int systems = Systems(); m_nCreated != 0 && systems < kSystems;) {
            m_nCreated = addSystemsAtTheEnd();
            const int added = Systems();
            // A round that adds nothing would never end.
            if (added <= systems)
                m_nCreated = 0;
            systems = added;
        }
        fillStaves();
        InitUndoBaseline(model.GetHeader());
    }
    // One transaction that lays the score out onto pages.
    void layOut()
    {
        CEMFDoc& model = doc.GetModel();
        CScoreCore working(model.GetHeader(), nullptr);
        if (model.BeginScoreTransaction(working) != 0)
            model.EndScoreTransaction(working, false, nullptr);
    }
    // Fills the last page up to the systems a page holds with copies of its
    // last system, which the transaction's layout moves onto new pages.
    int addSystemsAtTheEnd()
    {
        CEMFDoc& model = doc.GetModel();
        ScoreContext* context = model.GetScore()->GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, GetPageCount(context, 0) - 1);
        SelectSystem(context, 0, model.GetScore()->GetSystemCount(0) - 1);
        const SystemStaffTable table = *model.GetScore()->GetStaffTable(0);
        const int missing = kSystems - Systems();
        const int room = kMaxSystems - model.GetScore()->GetSystemCount(0);
        CScoreCore working(model.GetHeader(), nullptr);
        if (model.BeginScoreTransaction(working) == 0)
            return 0;
        for (int n = 0; n < std::min(missing, room); ++n) {
            if (working.InsertSystem(kInsertAfter, nullptr) == 0)
                break;
            *working.GetStaffTable(0) = table;
            CreateSystemStaves(working.GetContext());
        }
        return model.EndScoreTransaction(working, false, nullptr);
    }
    // Every stave gets its records before its end record.
    void fillStaves()
    {
        ScoreContext* context = doc.GetModel().GetScore()->GetContext();
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
                for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                    AppendBenchRecords(context, 3, kRecords);
                    UnselectStave(context, 3);
                }
                UnselectSystem(context, 3);
            }
            UnselectPage(context, 3);
        }
        ResetCursor(context, 3);
    }
    // The systems of the score part, page by page (the layout moves
    // systems up onto the page a removal shortened).
    int Systems()
    {
        CScore& score = *doc.GetModel().GetScore();
        ScoreContext* context = score.GetContext();
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        int systems = 0;
        for (int page = 0; SelectPage(context, 3, page) != 0; ++page)
            systems += score.GetSystemCount(3);
        ResetCursor(context, 3);
        return systems;
    }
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
    timeCommand(state, kRemoveSystem, kSystems - 1, "removed");
}
BENCHMARK(BM_RemoveSystem)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_UndoRemoveSystem(benchmark::State& state)
{
    timeUndo(state, kRemoveSystem);
}
BENCHMARK(BM_UndoRemoveSystem)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_InsertSystemBelow(benchmark::State& state)
{
    timeCommand(state, kInsertSystemBelow, kSystems + 1, "inserted");
}
BENCHMARK(BM_InsertSystemBelow)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_UndoInsertSystemBelow(benchmark::State& state)
{
    timeUndo(state, kInsertSystemBelow);
}
BENCHMARK(BM_UndoInsertSystemBelow)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RefreshEveryCommandState(benchmark::State& state)
{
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
