// Speed of the recognition driver: RecognizeFiles over a page list of ten
// A4 pages engraved by LilyPond at 300 dpi (the pages of the recognition
// tests), each page's Group 4 file read when the list reaches it, with a
// sign recognition that recognises nothing. The pages are the ones the
// tests keep.
//
// Target on one core of a release build: at most 150 ms a page; the memory
// in use after the tenth page within 1 MB of that after the first.
//
// BM_RecognizeFilesWithSigns runs the same list with the program's sign
// recognition (clefs, signatures, stems, chords and beams written
// into the score). Target: at most 300 ms a page, G4 decoding and page
// analysis included; the memory after the tenth page within 1 MB of that
// after the first.
//
// Both report the growth of the resident size from the first page to the
// tenth (growth_kb), that of the blocks the allocator has handed out
// (in_use_growth_kb), and the most a page raised the resident size over
// what it was before the page (page_peak_kb). The allocator is set as the
// program's start sets it (platform/large_blocks.h). Measured (release, one
// idle core): without signs 16 ms of processor time a page, growth 0,
// blocks in use +0.08 MB, page peak 4.6 MB; with signs 42 ms a page,
// growth 0 over ten fresh runs of the program (the run sets kept for the
// page live in mappings of their own, unmapped with it), blocks in use
// +0.14 MB, page peak 11.3 MB. With the allocator's own moving threshold
// the growth was +4.9 MB over a process's first run (+0.5 MB later) while
// the blocks in use grew as above: freed page buffers kept resident in the
// heap, not a leak.

#include "bench_target.h"
#include "peak_memory.h"

#include "engraved_page_list.h"
#include "platform/large_blocks.h"
#include "recognition/driver/recognize_files.h"
#include "recognition/signs/sign_recognition.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Piano systems (also with noise and with dark scan borders), grouped
// systems, a brace over a single staff, an orchestra, a lone staff, staff
// groups and a page of bar types.
const std::vector<std::string> kPages = {"systems-1", "systems_noisy-1", "systems_border-1", "groups-1", "groups-2",
                                         "staves-1",  "staves-2",        "staves-3",         "bar_types-1", "systems-1"};

// The barlines taken, no sign recognised: the page becomes staves, systems,
// barlines and measures only.
class CNoSigns : public ISignRecognizer
{
public:
    void AddBarline(int, const SRect&, int) override {}
    int RecognizeSigns(CRecognitionPage&, ScoreContext*, PageStaffTable&, PageBarlines&,
                       RecognitionJob&) override
    {
        return 1;
    }
};

// The page list recognised with `signs` as the sign recognition of its
// pages, or with the program's when null.
void RunPageList(benchmark::State& state, ISignRecognizer* signs)
{
    if (!std::filesystem::exists(CEngravedPageList::PagePath("systems-1"))) {
        state.SkipWithError("the engraved pages are missing from the tests' kept pages");
        return;
    }
    // As the program's start sets it.
    platform::KeepLargeBlocksInTheirOwnMappings();
    long growth = 0;
    long inUseGrowth = 0;
    long pagePeak = 0;
    for (auto _ : state) {
        ScoreHeader* header = NewScoreHeader();
        ScoreContext* context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        InsertScorePart(header, context, 0, "Score", "S");
        CEngravedPageList list(kPages);
        const int pages = signs != nullptr ? RecognizeFiles(header, list, RecognitionSettings{}, *signs)
                                           : RecognizeFiles(header, list, RecognitionSettings{});
        growth = list.m_afterLast - list.m_afterFirst;
        inUseGrowth = list.m_afterLastInUse - list.m_afterFirstInUse;
        pagePeak = std::max(pagePeak, list.m_nPagePeak);
        SetCurrentScoreHeader(nullptr);
        CloseJournal(header);
        if (pages != static_cast<int>(kPages.size())) {
            state.SkipWithError("a page was not recognised");
            return;
        }
    }
    state.counters["page_ms"] = benchmark::Counter(static_cast<double>(kPages.size()) / 1000.0,
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.counters["growth_kb"] = static_cast<double>(growth);
    state.counters["in_use_growth_kb"] = static_cast<double>(inUseGrowth);
    state.counters["page_peak_kb"] = static_cast<double>(pagePeak);
}

void BM_RecognizeFiles(benchmark::State& state)
{
    bench::DescribeRun(
        state, "ten pages recognised without signs",
        {bench::AtMost("page_ms", 150, "ms"), bench::AtMost("growth_kb", 1024, "kB")});
    CNoSigns none;
    RunPageList(state, &none);
}
BENCHMARK(BM_RecognizeFiles)->Unit(benchmark::kMillisecond);

void BM_RecognizeFilesWithSigns(benchmark::State& state)
{
    bench::DescribeRun(
        state, "ten pages recognised with signs",
        {bench::AtMost("page_ms", 300, "ms"), bench::AtMost("growth_kb", 1024, "kB")});
    RunPageList(state, nullptr);
}
BENCHMARK(BM_RecognizeFilesWithSigns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
