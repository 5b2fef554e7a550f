// Speed of the rest and whole-note recognisers on the dense piano page of
// the recognition tests (eight piano systems engraved by LilyPond at 300
// dpi), its staves found by FindStaves outside the timing: 1,000 symbol
// candidates, from a head to a rest in size, laid over the staves and the
// gaps beside them, each offered to RecognizeRest and then to
// RecognizeOutsideStaffNote as the symbol classifier offers them.
//
// Target on one core of a release build: the 1,000 candidates at most 15 ms.
// The two recognisers are also timed apart. Each pass over the candidates
// has recognisers of its own, as each pass of the classifier makes them:
// they keep what they fitted and measured per box for their pass, and a
// recogniser kept from pass to pass would answer every later pass from
// what it kept.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/symbols/ledger_note_recognizer.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/rest_recognizer.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <random>
#include <vector>

namespace
{

constexpr int kCandidates = 1000;

struct Candidate {
    LRect rect;
    int staff;
};

// The page read once, with its run sets built, its staves found, a stave
// parameter record per staff and the candidates.
struct RestPage {
    ImageListPtr list;
    CRecognitionPage page;
    std::vector<CLocStaveParams> params;
    std::vector<std::vector<std::int16_t>> storage;
    TransferBuffers buffers{};
    std::vector<std::int16_t> work;
    std::vector<Candidate> candidates;
    bool ok = false;

    RestPage()
    {
        int code = 0;
        list = ImageLoadFile(ORVANTA_RECOGNITION_PAGES "/piano-1.tif", &code);
        if (list == nullptr || ImageListCount(list.get()) < 1)
            return;
        ImageRecord* image = ImageListGet(list.get(), 0);
        SetPageDescriptor(page.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        page.SetResolution(300);
        const auto runBytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
        ok = page.AllocStaffTable() != nullptr && page.RowRuns().Allocate(runBytes) &&
             page.ColumnRuns().Allocate(runBytes) && RebuildPageRuns(page, ImageGetBits(image)) != 0 &&
             FindStaves(page) != 0 && page.StaffTable() != nullptr && page.StaffTable()->Count > 0;
        if (!ok)
            return;
        RebuildPageRuns(page, ImageGetBits(image));
        const std::size_t longest = static_cast<std::size_t>(std::max(page.Width(), page.Height())) * 2;
        work.assign(longest, 0);
        storage.assign(kTransferBufferCount, std::vector<std::int16_t>(longest));
        for (int k = 0; k < kTransferBufferCount; ++k)
            buffers[static_cast<std::size_t>(k)] = storage[static_cast<std::size_t>(k)].data();
        const PageStaffTable& table = *page.StaffTable();
        params.resize(static_cast<std::size_t>(table.Count));
        for (int s = 0; s < table.Count; ++s) {
            const StaffRecord& staff = table.Staves[s];
            const int h = 4 * staff.LineSpacing;
            params[static_cast<std::size_t>(s)].Set(&staff, &page.Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                                                    (h + 8) / 16 + (h + 2) / 4, false);
            params[static_cast<std::size_t>(s)].m_pTrBuf = &buffers;
        }
        std::mt19937 random(122);
        for (int k = 0; k < kCandidates; ++k) {
            const int s = static_cast<int>(random() % static_cast<unsigned>(table.Count));
            const StaffRecord& staff = table.Staves[s];
            const int sp = staff.LineSpacing;
            const int top = staff.Breaks[0].y[0] - 3 * sp;
            const int x = staff.XStart + static_cast<int>(random() % static_cast<unsigned>(staff.XEnd - staff.XStart - 3 * sp));
            const int y = top + static_cast<int>(random() % static_cast<unsigned>(8 * sp));
            const int w = sp + static_cast<int>(random() % static_cast<unsigned>(sp));
            const int hgt = sp + static_cast<int>(random() % static_cast<unsigned>(2 * sp));
            candidates.push_back({{x, y, x + w, y + hgt}, s});
        }
    }
};

RestPage& ThePage()
{
    static RestPage page;
    return page;
}

void BM_RestsAndWholeNotes(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 candidates through the rest and whole-note recognisers",
                       {bench::TimeAtMost(15, "ms")});
    RestPage& p = ThePage();
    if (!p.ok) {
        state.SkipWithError("the piano page did not load");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        CRestRecognizer rests(p.page, *p.page.StaffTable(), p.work);
        CLedgerNoteRecognizer notes(p.page, *p.page.StaffTable(), p.work);
        for (const Candidate& c : p.candidates) {
            LRect rect = c.rect;
            int restClass = 0;
            int score = 0;
            if (rests.RecognizeRest(rect, c.staff, restClass, score) != 0) {
                ++found;
                continue;
            }
            found += notes.RecognizeOutsideStaffNote(c.rect, c.staff, restClass,
                                                     p.params[static_cast<std::size_t>(c.staff)])
                         ? 1
                         : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = kCandidates;
}
BENCHMARK(BM_RestsAndWholeNotes)->Unit(benchmark::kMillisecond);

// The two recognisers apart, every candidate offered to each.
void BM_RestsOnly(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 candidates through the rest recogniser");
    RestPage& p = ThePage();
    if (!p.ok) {
        state.SkipWithError("the piano page did not load");
        return;
    }
    for (auto _ : state) {
        CRestRecognizer rests(p.page, *p.page.StaffTable(), p.work);
        int found = 0;
        for (const Candidate& c : p.candidates) {
            LRect rect = c.rect;
            int restClass = 0;
            int score = 0;
            found += rests.RecognizeRest(rect, c.staff, restClass, score);
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_RestsOnly)->Unit(benchmark::kMillisecond);

void BM_WholeNotesOnly(benchmark::State& state)
{
    bench::DescribeRun(state, "1,000 candidates through the whole-note recogniser");
    RestPage& p = ThePage();
    if (!p.ok) {
        state.SkipWithError("the piano page did not load");
        return;
    }
    for (auto _ : state) {
        CLedgerNoteRecognizer notes(p.page, *p.page.StaffTable(), p.work);
        int found = 0;
        for (const Candidate& c : p.candidates) {
            int restClass = 0;
            found += notes.RecognizeOutsideStaffNote(c.rect, c.staff, restClass,
                                                     p.params[static_cast<std::size_t>(c.staff)])
                         ? 1
                         : 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_WholeNotesOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
