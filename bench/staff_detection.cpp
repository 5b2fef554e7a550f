// Speed of staff and system detection (FindStaves) on an A4 page engraved
// by LilyPond: an orchestral system of twelve staves, the first page of the
// staff-detection pages of the recognition tests, at 300 dpi (2480 x 3508)
// and at 600 dpi (4960 x 7016), as the tests keep them. The run sets are
// built outside the timing.
//
// Targets on one core of a release build:
//   FindStaves at 300 dpi                                    at most 50 ms
//   FindStaves at 600 dpi                                    at most 200 ms

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

// The page of twelve staves at `dpi`, read from `folder`; null when it is
// missing.
ImageListPtr ReadPage(const std::filesystem::path& folder, int dpi)
{
    const std::string name = dpi == 300 ? "staves-1.tif" : "staves_" + std::to_string(dpi) + "-1.tif";
    if (!std::filesystem::exists(folder / name))
        return nullptr;
    int code = 0;
    return ImageLoadFile((folder / name).string().c_str(), &code);
}

const ImageRecord* Page(int dpi)
{
    static ImageListPtr s_300;
    static ImageListPtr s_600;
    ImageListPtr& page = dpi == 300 ? s_300 : s_600;
    if (page == nullptr)
        page = ReadPage(ORVANTA_RECOGNITION_PAGES, dpi);
    if (page == nullptr || ImageListCount(page.get()) < 1)
        return nullptr;
    return ImageListGet(page.get(), 0);
}

void BM_FindStaves(benchmark::State& state)
{
    bench::DescribeRun(state, "FindStaves at " + std::to_string(state.range(0)) + " dpi",
                       {bench::TimeAtMost(state.range(0) == 300 ? 50 : 200, "ms")});
    const int dpi = static_cast<int>(state.range(0));
    const ImageRecord* image = Page(dpi);
    if (image == nullptr) {
        state.SkipWithError("no engraved page");
        return;
    }
    CRecognitionPage analysis;
    SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
    analysis.SetResolution(dpi);
    const auto bytes = static_cast<std::size_t>(analysis.Descriptor().m_nByteSize / 2);
    PageStaffTable* table = analysis.AllocStaffTable();
    if (table == nullptr || !analysis.RowRuns().Allocate(bytes) ||
        !analysis.ColumnRuns().Allocate(bytes) ||
        BuildRowRuns(analysis.Descriptor(), ImageGetBits(image), analysis.RowRuns()) <= 0 ||
        BuildColumnRuns(analysis.Descriptor(), ImageGetBits(image), analysis.ColumnRuns()) <= 0) {
        state.SkipWithError("the run sets could not be built");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FindStaves(analysis));
    state.counters["staves"] = table->Count;
}
BENCHMARK(BM_FindStaves)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
