// The localizer's part of a page, from LocMarkSystemBoundaries to LocFree,
// on engraved 300-dpi A4 pages driven through the tests' replay driver
// (tests/recognition/page_signs/replayed_signs.h): the recognition driver
// analyses the page and makes its systems, the truth's clefs, keys and time
// signatures and the real stem collector feed the localizer, then the
// passes, masking, reconciliation, the line symbols, the write into the
// score and LocFree run as the sign driver runs them.
//
// Targets on one core of a release build:
// - BM_LocalizerPage (the dense piano page, 16 staves): the localizer's part
//   at most 80 ms of processor time;
// - BM_LocalizerPagePeak (a page of 12 staves): the resident memory while the
//   page is in the localizer (from the hand-over of its signs and stems to
//   LocFree) at most 16 MB above that as the hand-over begins;
// - BM_LocalizerTenPages (the piano page ten times in one page list): the
//   memory after the tenth page within 1 MB of that after the first.

#include "bench_target.h"
#include "engraved_page_list.h"
#include "peak_memory.h"

#include "recognition/page_signs/replayed_signs.h"

#include "images/recognition_options.h"
#include "platform/large_blocks.h"
#include "recognition/driver/recognize_files.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

namespace
{

double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The page list recognised into a new score with `signs` as its sign
// recognition; the pages recognised.
int Recognise(CEngravedPageList& list, ISignRecognizer& signs)
{
    ScoreHeader* header = NewScoreHeader();
    ScoreContext* context = InitScoreHeader(header);
    SetCurrentScoreHeader(header);
    InsertScorePart(header, context, 0, "Score", "S");
    const int pages = RecognizeFiles(header, list, RecognitionSettings{}, signs);
    SetCurrentScoreHeader(nullptr);
    CloseJournal(header);
    return pages;
}

void BM_LocalizerPage(benchmark::State& state)
{
    bench::DescribeRun(state, "the localizer's part of the dense piano page",
                       {bench::TimeAtMost(80, "ms")});
    CReplayedSigns replay("piano-1", 0, 4);
    double start = 0;
    double seconds = 0;
    replay.m_BeforePasses = [&](const CRecognitionPage&) { start = ThreadSeconds(); };
    replay.m_AfterFree = [&] { seconds = ThreadSeconds() - start; };
    for (auto _ : state) {
        CEngravedPageList list({"piano-1"});
        seconds = 0;
        if (Recognise(list, replay) != 1) {
            state.SkipWithError("the page was not recognised");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_LocalizerPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LocalizerPagePeak(benchmark::State& state)
{
    bench::DescribeRun(state, "memory of a 12-staff page in the localizer",
                       {bench::AtMost("peak_kb", 16384, "kB")});
    CReplayedSigns replay("staves-1", 0, 4);
    long before = 0;
    long peak = 0;
    replay.m_BeforeHandOver = [&] {
        ResetPeakKilobytes();
        before = ResidentKilobytes();
    };
    replay.m_AfterFree = [&] { peak = PeakKilobytes() - before; };
    for (auto _ : state) {
        CEngravedPageList list({"staves-1"});
        if (Recognise(list, replay) != 1) {
            state.SkipWithError("the page was not recognised");
            return;
        }
    }
    state.counters["peak_kb"] = static_cast<double>(peak);
}
BENCHMARK(BM_LocalizerPagePeak)->Unit(benchmark::kMillisecond);

void BM_LocalizerTenPages(benchmark::State& state)
{
    bench::DescribeRun(state, "memory growth over ten pages through the localizer",
                       {bench::AtMost("growth_kb", 1024, "kB")});
    // As the program's start sets it.
    platform::KeepLargeBlocksInTheirOwnMappings();
    CReplayedSigns replay("piano-1", 0, 4);
    long growth = 0;
    for (auto _ : state) {
        CEngravedPageList list(std::vector<std::string>(10, "piano-1"));
        if (Recognise(list, replay) != 10) {
            state.SkipWithError("a page was not recognised");
            return;
        }
        growth = list.m_afterLast - list.m_afterFirst;
    }
    state.counters["growth_kb"] = static_cast<double>(growth);
}
BENCHMARK(BM_LocalizerTenPages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
