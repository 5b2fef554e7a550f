// The System Manager on a score of 64 pages of 12 systems of 8 parts (the
// systems a new score's first page takes, laid out onto pages by
// transactions that add systems at its end, each stave holding 60
// records): reading the dialog's model at opening, and an apply of a
// changed visibility to "All". No MIDI link is installed, so the apply's
// MIDI rebuild costs nothing.
// Targets on one core in release: at most 5 ms to read the model, 150 ms
// for the apply.

#include "app/process_services.h"
#include "bench_run.h"
#include "dialogs/new_doc_dialog.h"
#include "dialogs/structure/system_manager_model.h"
#include "editops/system_staves.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vov_bench_score.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/structure_steps.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace
{

constexpr int kPages = 64;
constexpr int kSystemsPerPage = 12;
constexpr int kParts = 8;
constexpr int kRecords = 60;
constexpr int kSystems = kPages * kSystemsPerPage;

class LargeScore
{
public:
    LargeScore()
    {
        NewScoreSettings record = StoredNewDocumentRecord();
        const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
        record.m_StaffTable.m_nCount = kParts;
        for (int n = 0; n < kParts; ++n) {
            record.m_StaffTable.m_aEntries[n] = staff;
            record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
        }
        record.m_nStavesPerSystem = kParts;
        record.m_nSystems = kMaxSystems;
        const int system = kParts * (100 + staff.m_nGapBelow);
        record.m_Format.m_awWords[7] =
            static_cast<std::uint16_t>(400 + kSystemsPerPage * system + 50);
        m_bMade = CreateFromNewDocDialog(m_Doc, record) != 0 && transaction([](CScoreCore&) {});
        for (int systems = Systems(); m_bMade && systems < kSystems;) {
            m_bMade = addSystemsAtTheEnd(kSystems - systems);
            const int added = Systems();
            // A round that adds nothing would never end.
            m_bMade = m_bMade && added > systems;
            systems = added;
        }
        fillStaves();
        InitUndoBaseline(m_Doc.GetHeader());
        SelectFirstSystem();
    }

    bool Made() const { return m_bMade; }
    CEMFDoc& Doc() { return m_Doc; }

    int Systems()
    {
        ScoreContext* context = m_Doc.GetScore()->GetContext();
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        int systems = 0;
        for (int page = 0; SelectPage(context, 3, page) != 0; ++page)
            systems += m_Doc.GetScore()->GetSystemCount(3);
        ResetCursor(context, 3);
        return systems;
    }

    void SelectFirstSystem()
    {
        CScore& score = *m_Doc.GetScore();
        ResetCursor(score.GetContext(), 0);
        score.SelectScorePart(0, 0);
        score.SelectPage(0, 0);
        score.SelectSystem(0, 0);
        score.SelectStave(0, 0);
    }

private:
    template <class Change> bool transaction(Change change)
    {
        CScoreCore working(m_Doc.GetHeader(), nullptr);
        if (m_Doc.BeginScoreTransaction(working) == 0)
            return false;
        change(working);
        return m_Doc.EndScoreTransaction(working, false, nullptr) != 0;
    }

    // Copies of the last system at the end of the last page, which the
    // transaction's layout moves onto new pages.
    bool addSystemsAtTheEnd(int missing)
    {
        ScoreContext* context = m_Doc.GetScore()->GetContext();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, GetPageCount(context, 0) - 1);
        SelectSystem(context, 0, m_Doc.GetScore()->GetSystemCount(0) - 1);
        const SystemStaffTable table = *m_Doc.GetScore()->GetStaffTable(0);
        const int room = kMaxSystems - m_Doc.GetScore()->GetSystemCount(0);
        return transaction([&](CScoreCore& working) {
            for (int n = 0; n < std::min(missing, room); ++n) {
                if (working.InsertSystem(kInsertAfter, nullptr) == 0)
                    break;
                *working.GetStaffTable(0) = table;
                CreateSystemStaves(working.GetContext());
            }
        });
    }

    void fillStaves()
    {
        ScoreContext* context = m_Doc.GetScore()->GetContext();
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

    CEMFDoc m_Doc;
    bool m_bMade = false;
};

void BM_OpenSystemManagerModel(benchmark::State& state)
{
    LargeScore score;
    if (!score.Made()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    state.counters["systems"] = score.Systems();
    for (auto _ : state) {
        CSystemManagerModel model(score.Doc());
        model.Load();
        benchmark::DoNotOptimize(model.RowCount());
    }
}
BENCHMARK(BM_OpenSystemManagerModel)->Unit(benchmark::kMillisecond);

// Hides the last part everywhere, then (untimed) shows it again.
void BM_ApplyVisibilityToAll(benchmark::State& state)
{
    LargeScore score;
    if (!score.Made()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    int applied = 0;
    for (auto _ : state) {
        state.PauseTiming();
        score.SelectFirstSystem();
        CSystemManagerModel model(score.Doc());
        model.Load();
        model.SetVisible(kParts - 1, false);
        model.m_Options.m_bVisibility = true;
        model.m_nScope = kScopeAll;
        state.ResumeTiming();
        applied += model.Apply() == ApplyOutcome::Applied ? 1 : 0;
        state.PauseTiming();
        model.SetVisible(kParts - 1, true);
        model.Apply();
        state.ResumeTiming();
    }
    state.counters["applied"] = applied;
}
BENCHMARK(BM_ApplyVisibilityToAll)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    return RunBenchmarks(argc, argv);
}
