// A score built from chosen parts (the System Manager's Apply to New):
// parts 1 and 3 of a score of 64 pages of 12 systems of 4 parts, each stave
// holding 60 records, made into a new score part with its signatures,
// barlines, unified keys and times and whole rests in empty measures, a
// MIDI link installed. Target in release on one core, 64 pages: at most
// 80 ms.

#include "app/process_services.h"
#include "bench_run.h"
#include "laid_out_score.h"
#include "support/recording_midi_link.h"
#include "vovdoc/commands/score_from_parts.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kSystemsPerPage = 12;
constexpr int kParts = 4;
constexpr int kRecords = 60;

void BM_BuildScorePartFromTwoOfFourParts(benchmark::State& state)
{
    RecordingMidiLink link;
    CEMFDoc source;
    if (!BuildLaidOutScore(source, {.staves = kParts,
                                    .systems = static_cast<int>(state.range(0)) * kSystemsPerPage,
                                    .systemsPerPage = kSystemsPerPage,
                                    .records = kRecords})) {
        state.SkipWithError("the score could not be made");
        return;
    }
    ScoreContext* from = source.GetScore()->GetContext();
    const int keep[kParts] = {0, 1, 0, 1};
    int built = 0;
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<CEMFDoc>();
        target->CreateScore();
        // The source score part is cursor 0's; cursor 3 must stand on one too.
        for (const int cursor : {0, 3}) {
            ResetCursor(from, cursor);
            SelectScorePart(from, cursor, 0);
        }
        OldPartMap map{};
        ScoreContext* to = target->GetScore()->GetContext();
        state.ResumeTiming();
        built += BuildScorePartFromParts(target->GetHeader(), to, from, keep, kParts, {}, map, true) == 1;
        state.PauseTiming();
        ResetCursor(to, 3);
        SelectScorePart(to, 3, 0);
        pages = GetPageCount(to, 3);
        target.reset();
        state.ResumeTiming();
    }
    state.counters["built"] = built;
    state.counters["pages"] = pages;
}
// By the number of pages: 64 for the target, 2 for the test build's pass.
BENCHMARK(BM_BuildScorePartFromTwoOfFourParts)->Arg(64)->Arg(2)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    InstallProcessServices(ProcessServices{});
    return RunBenchmarks(argc, argv);
}
