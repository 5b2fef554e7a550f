// Speed of the sign-candidate scanner on the dense piano page of the
// recognition tests (eight piano systems engraved by LilyPond at 300 dpi),
// its staves found by FindStaves outside the timing: the band walk, the
// splits and the merges, then the passes over the candidates with every
// recogniser answering no, so that the recognisers' own costs stay out (the
// rest and whole-note recognisers have bench_rests_whole_notes).
//
// Targets on one core of a release build: the gap scan of the page's
// first pass (flags 0x4042) at most 10 ms, the sign pass (every flag but
// 0x40 and 0x20) at most 15 ms. The peak bytes of the work arrays are
// reported as a counter.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/localizers/candidate_scanner.h"
#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"

#include <benchmark/benchmark.h>

namespace
{

// The scanner with its recognisers left out: every candidate is offered
// and refused.
class CRefusingScanner : public CCandidateScanner
{
public:
    using CCandidateScanner::CCandidateScanner;
    bool ClassifySymbolCandidate(LRect&) override { return false; }
};

struct ScanPage {
    ImageListPtr list;
    CRecognitionPage page;
    bool ok = false;

    ScanPage()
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
        if (ok)
            RebuildPageRuns(page, ImageGetBits(image));
    }
};

ScanPage& ThePage()
{
    static ScanPage page;
    return page;
}

void Scan(benchmark::State& state, std::uint32_t flags)
{
    ScanPage& p = ThePage();
    if (!p.ok) {
        state.SkipWithError("the piano page did not load");
        return;
    }
    CLocalizer localizer;
    std::size_t candidates = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        CRefusingScanner scanner(p.page, *p.page.StaffTable(), localizer, nullptr);
        scanner.m_dwFlags = flags;
        scanner.Run();
        candidates = scanner.Candidates().size();
        peak = scanner.PeakWorkValues() * sizeof(std::int16_t);
        benchmark::DoNotOptimize(candidates);
    }
    state.counters["candidates"] = static_cast<double>(candidates);
    state.counters["work_bytes"] = static_cast<double>(peak);
}

void BM_GapScan(benchmark::State& state)
{
    bench::DescribeRun(state, "gap scan of the dense piano page", {bench::TimeAtMost(10, "ms")});
    Scan(state, kSignCandidateFlags);
}
BENCHMARK(BM_GapScan)->Unit(benchmark::kMillisecond);

void BM_SignPassScan(benchmark::State& state)
{
    bench::DescribeRun(state, "sign pass scan of the dense piano page",
                       {bench::TimeAtMost(15, "ms")});
    Scan(state, ~(kScanSignPrototypes | kScanDynamics));
}
BENCHMARK(BM_SignPassScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
