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
#include "bench_target.h"
#include "dialogs/structure/system_manager_model.h"
#include "laid_out_score.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <benchmark/benchmark.h>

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
        m_bMade = BuildLaidOutScore(m_Doc, {.staves = kParts, .systems = kSystems,
                                             .systemsPerPage = kSystemsPerPage, .records = kRecords});
        SelectFirstSystem();
    }

    bool Made() const { return m_bMade; }
    CEMFDoc& Doc() { return m_Doc; }
    int Systems() { return CountLaidOutSystems(m_Doc); }

    // Takes the last undoable step back.
    void Undo()
    {
        ScoreContext* previous = nullptr;
        if (::Undo(m_Doc.GetHeader(), &previous) != 0 && previous != nullptr)
            m_Doc.GetScore()->AttachContext(previous);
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
    CEMFDoc m_Doc;
    bool m_bMade = false;
};

void BM_OpenSystemManagerModel(benchmark::State& state)
{
    bench::DescribeRun(state, "the System Manager's model read", {bench::TimeAtMost(5, "ms")});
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

// Hides the last part everywhere (which takes it out of the master table
// too), then (untimed) undoes the apply.
void BM_ApplyVisibilityToAll(benchmark::State& state)
{
    bench::DescribeRun(state, "a visibility applied to All", {bench::TimeAtMost(150, "ms")});
    LargeScore score;
    if (!score.Made()) {
        state.SkipWithError("the score could not be made");
        return;
    }
    int applied = 0;
    int parts = 0;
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
        parts = model.RowCount();
        score.Undo();
        state.ResumeTiming();
    }
    state.counters["applied"] = applied;
    state.counters["parts after"] = parts;
}
BENCHMARK(BM_ApplyVisibilityToAll)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    return RunBenchmarks(argc, argv);
}
