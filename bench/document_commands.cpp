// The score document's commands on whole scores. Targets on one core in
// release: File > New with the stored record (systems, opening clefs, edge
// barlines, common time, undo baseline, bracketing) at most 5 ms; deleting
// 3 marked systems of a 64-page score (one transaction, measures
// renumbered, the MIDI link told) at most 40 ms; Unify Signatures with
// every option over 64 pages of 12 systems of 4 staves at most 150 ms.

#include "app/process_services.h"
#include "bench_run.h"
#include "bench_target.h"
#include "dialogs/new_doc_dialog.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vov_bench_score.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/score_wide_commands.h"
#include "vovdoc/commands/selection_delete_paste.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_FileNew(benchmark::State& state)
{
    bench::DescribeRun(state, "File > New", {bench::TimeAtMost(5, "ms")});
    for (auto _ : state) {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        benchmark::DoNotOptimize(CreateFromNewDocDialog(doc, record));
    }
}
BENCHMARK(BM_FileNew)->Unit(benchmark::kMillisecond);

constexpr VovBenchShape kLargeScore{64, 12, 4, 60};

// Marks three systems in the middle of the score's middle page.
void markThreeSystems(ScoreContext* context)
{
    for (int system = 4; system < 7; ++system) {
        ResetCursor(context, 3);
        SelectScorePart(context, 3, 0);
        SelectPage(context, 3, kLargeScore.pages / 2);
        if (SelectSystem(context, 3, system) != 0)
            context->m_aCursors[3].m_pSystem->m_abKept[0] |= kNodeSelected;
    }
    ResetCursor(context, 3);
}

void BM_DeleteThreeSystems(benchmark::State& state)
{
    bench::DescribeRun(state, "3 systems of a 64-page score deleted",
                       {bench::TimeAtMost(40, "ms")});
    RecordingMidiLink link;
    CEMFDoc doc;
    BuildVovBenchScore(doc, kLargeScore);
    InitUndoBaseline(doc.GetHeader());
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        markThreeSystems(doc.GetScore()->GetContext());
        state.ResumeTiming();
        deleted += DeleteSelection(doc, true) == kDeletedSystems ? 1 : 0;
        state.PauseTiming();
        ScoreContext* active = nullptr;
        if (Undo(doc.GetHeader(), &active) != 0 && active != nullptr)
            doc.GetScore()->AttachContext(active);
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
}
BENCHMARK(BM_DeleteThreeSystems)->Iterations(10)->Unit(benchmark::kMillisecond);

// The Unify Score dialog with every option chosen.
struct EveryUnifyOption : IScoreWideDialogs {
    std::optional<int> StartingMeasure(int) override { return std::nullopt; }
    bool UnifyScore(UnifyScoreChoice& choice) override
    {
        choice.m_bKeyAndTime = true;
        choice.m_bClefs = true;
        choice.m_bEmptyRests = true;
        return true;
    }
    bool UnifyAfterRecognition(UnifyAfterRecognitionChoice&) override { return false; }
};

void BM_UnifySignatures(benchmark::State& state)
{
    bench::DescribeRun(state, "Unify Signatures over 64 pages", {bench::TimeAtMost(150, "ms")});
    RecordingMidiLink link;
    CEMFDoc doc;
    BuildVovBenchScore(doc, kLargeScore);
    InitUndoBaseline(doc.GetHeader());
    EveryUnifyOption dialogs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OnUnifySignatures(doc, dialogs));
        state.PauseTiming();
        ScoreContext* active = nullptr;
        if (Undo(doc.GetHeader(), &active) != 0 && active != nullptr)
            doc.GetScore()->AttachContext(active);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UnifySignatures)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

// The placement's seams build the clefs and barlines, as in the program.
int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    const int result = RunBenchmarks(argc, argv);
    RemoveProcessServices();
    return result;
}
