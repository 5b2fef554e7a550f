// Speed of the recognition driver: RecognizeFiles over a page list of ten
// A4 pages engraved by LilyPond at 300 dpi (the pages of the recognition
// tests), each page's Group 4 file read when the list reaches it, with the
// sign recognition left to its default, which recognises nothing. The pages
// are the ones the tests keep.
//
// Target on one core of a release build: at most 150 ms a page; the memory
// in use after the tenth page within 1 MB of that after the first.
//
// BM_RecognizeFilesWithSigns runs the same list with the program's sign
// recognition installed (clefs, signatures, stems, chords and beams written
// into the score). Target: at most 300 ms a page, G4 decoding and page
// analysis included; the memory after the tenth page within 1 MB of that
// after the first.
//
// Both report the growth of the resident size from the first page to the
// tenth (growth_kb), that of the blocks the allocator has handed out
// (in_use_growth_kb), and the most a page raised the resident size over
// what it was before the page (page_peak_kb). The allocator is set as the
// program's start sets it (platform/large_blocks.h). Measured (release, one
// core of a machine at load 16 to 18): without signs 27 to 42 ms of
// processor time a page, growth 0.01 to 0.54 MB, page peak 4.1 MB; with
// signs 80 to 103 ms a page, growth -1.0 to 0 MB (first run of the process
// included), blocks in use +1.2 MB over the first run and +0.13 MB over
// later ones, page peak 11.8 to 12.2 MB. With the allocator's own moving
// threshold the growth was +4.9 MB over a process's first run (+0.5 MB
// later) while the blocks in use grew as above: freed page buffers kept
// resident in the heap, not a leak; pages without signs took 5.6 ms.

#include "peak_memory.h"

#include "images/image_files.h"
#include "images/image_list.h"
#include "platform/large_blocks.h"
#include "recognition/driver/recognition_host.h"
#include "recognition/driver/recognize_files.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/signs/sign_recognizer.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

namespace
{

// Piano systems (also with noise and with dark scan borders), grouped
// systems, a brace over a single staff, an orchestra, a lone staff, staff
// groups and a page of bar types.
const std::vector<std::string> kPages = {"systems-1", "systems_noisy-1", "systems_border-1", "groups-1", "groups-2",
                                         "staves-1",  "staves-2",        "staves-3",         "bar_types-1", "systems-1"};

// The page list: each page read from its file when reached; the memory
// after the first and the last page kept.
class CEngravedPageList : public IRecognitionHost
{
public:
    int ApplyPageLayout(RecognitionJob& job, int index, int mode) override
    {
        if (mode != 0)
            return kPageListEnd;
        if (index == kFirstPage) {
            job = {};
            m_next = -1;
            std::snprintf(job.m_szPath, sizeof job.m_szPath, "engraved");
            return kPageListMarker;
        }
        if (m_next >= 0)
            m_nPagePeak = std::max(m_nPagePeak, PeakKilobytes() - m_nBeforePage);
        if (m_next == 0)
            m_afterFirst = residentAndInUse(m_afterFirstInUse);
        if (++m_next >= static_cast<int>(kPages.size())) {
            m_afterLast = residentAndInUse(m_afterLastInUse);
            return kPageListEnd;
        }
        const std::filesystem::path path =
            std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / (kPages[static_cast<std::size_t>(m_next)] + ".tif");
        int code = 0;
        m_page = ImageLoadFile(path.string().c_str(), &code);
        if (m_page == nullptr || ImageListCount(m_page.get()) < 1)
            return kPageListEnd;
        std::snprintf(job.m_szPath, sizeof job.m_szPath, "%s", path.string().c_str());
        job.m_nPageNumber = 1;
        job.m_pImage = ImageListGet(m_page.get(), 0);
        // The page's peak counts from here: its file read, its recognition.
        m_nBeforePage = ResidentKilobytes();
        ResetPeakKilobytes();
        return kPageListImage;
    }

    long m_afterFirst = 0;
    long m_afterLast = 0;
    // The allocator's memory in use at the same moments.
    long m_afterFirstInUse = 0;
    long m_afterLastInUse = 0;
    // The most a page's recognition raised the resident size over what was
    // resident before it (its image held).
    long m_nPagePeak = 0;

private:
    // The resident size now, and in `inUse` the kB the allocator has handed
    // out and not been given back (resident memory it keeps free for later
    // is not counted).
    static long residentAndInUse(long& inUse)
    {
        inUse = static_cast<long>(::mallinfo2().uordblks / 1024);
        return ResidentKilobytes();
    }

    long m_nBeforePage = 0;
    ImageListPtr m_page;
    int m_next = -1;
};

void RunPageList(benchmark::State& state)
{
    if (!std::filesystem::exists(std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / "systems-1.tif")) {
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
        CEngravedPageList list;
        const int pages = RecognizeFiles(header, list, RecognitionSettings{});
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
