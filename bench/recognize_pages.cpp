// Speed of the recognition driver: RecognizeFiles over a page list of ten
// A4 pages engraved by LilyPond at 300 dpi (the pages of the recognition
// tests), each page's Group 4 file read when the list reaches it, with the
// sign recognition left to its default, which recognises nothing. The pages
// are the ones the tests keep.
//
// Target on one core of a release build: at most 150 ms a page; the memory
// in use after the tenth page within 1 MB of that after the first.
// Measured (release, one core, mean of three): 8.1 ms a page (5.7 ms of
// processor time), no growth from the first page to the tenth.
//
// BM_RecognizeFilesWithSigns runs the same list with the program's sign
// recognition installed (clefs, signatures, stems, chords and beams written
// into the score). Target: at most 300 ms a page, G4 decoding and page
// analysis included; the memory after the tenth page within 1 MB of that
// after the first. Measured (release, one core of a machine at load 22 to
// 26): 91 to 139 ms of processor time a page; the memory after the tenth
// page grows by 5.0 MB over the first run of a process and by 0.1 to 0.8 MB
// over later runs (one run measured 2.2 MB below): the first run misses the
// 1 MB.

#include "engraved_page_list.h"

#include "recognition/driver/recognize_files.h"
#include "recognition/signs/sign_recognizer.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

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

void RunPageList(benchmark::State& state)
{
    if (!std::filesystem::exists(CEngravedPageList::PagePath("systems-1"))) {
        state.SkipWithError("the engraved pages are missing from the tests' kept pages");
        return;
    }
    long growth = 0;
    for (auto _ : state) {
        ScoreHeader* header = NewScoreHeader();
        ScoreContext* context = InitScoreHeader(header);
        SetCurrentScoreHeader(header);
        InsertScorePart(header, context, 0, "Score", "S");
        CEngravedPageList list(kPages);
        const int pages = RecognizeFiles(header, list, RecognitionSettings{});
        growth = list.m_afterLast - list.m_afterFirst;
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
}

void BM_RecognizeFiles(benchmark::State& state)
{
    RunPageList(state);
}
BENCHMARK(BM_RecognizeFiles)->Unit(benchmark::kMillisecond);

void BM_RecognizeFilesWithSigns(benchmark::State& state)
{
    InstallSignRecognition();
    RunPageList(state);
    InstallSignRecognition(false);
}
BENCHMARK(BM_RecognizeFilesWithSigns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
