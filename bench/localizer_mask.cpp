// Speed of the localizer's page mask and stroke helpers on an A4 page
// engraved by LilyPond at 300 dpi (2480 x 3508, line spacing 20): the
// symbols page of the recognition tests, as the tests keep it, with its
// staves found by FindStaves outside the timing.
//
// Targets on one core of a release build:
//   Init (3 levels), 3,000 marked rectangles, ClearStaffStrips and
//   RebuildRle together                                     at most 8 ms
//   FindDotInRect over dot windows                          at least 200,000 a second
//   ShapeMoments of a 3 x 2 line-spacing box                at most 20 us

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/recognition_job.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/pages/staff_detection/staff_detection.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/page_mask.h"
#include "recognition/symbols/shape_moments.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace
{

constexpr int kSpacing = 20; // line spacing of the page, in pixels
constexpr int kMarkedRects = 3000;

// The page read once, with its run sets built and its staves found.
struct MaskPage {
    ImageListPtr list;
    ImageRecord* image = nullptr;
    std::vector<std::uint8_t> original;
    CRecognitionPage page;
    RecognitionJob job;
    bool ok = false;

    MaskPage()
    {
        int code = 0;
        list = ImageLoadFile(ORVANTA_RECOGNITION_PAGES "/symbols_20-1.tif", &code);
        if (list == nullptr || ImageListCount(list.get()) < 1)
            return;
        image = ImageListGet(list.get(), 0);
        job.m_pImage = image;
        const std::size_t bytes = static_cast<std::size_t>(ImageGetStride(image)) * ImageGetHeight(image);
        original.assign(ImageGetBits(image), ImageGetBits(image) + bytes);
        SetPageDescriptor(page.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        page.SetResolution(300);
        const auto runBytes = static_cast<std::size_t>(page.Descriptor().m_nByteSize / 2);
        ok = page.AllocStaffTable() != nullptr && page.RowRuns().Allocate(runBytes) &&
             page.ColumnRuns().Allocate(runBytes) && RebuildPageRuns(page, ImageGetBits(image)) != 0 &&
             FindStaves(page) != 0 && page.StaffTable() != nullptr && page.StaffTable()->Count > 0;
        if (ok)
            RebuildPageRuns(page, ImageGetBits(image));
    }
    void Restore() { std::memcpy(ImageGetBits(image), original.data(), original.size()); }
};

MaskPage& ThePage()
{
    static MaskPage page;
    return page;
}

// Rectangles of note-head to clef size spread over the page.
std::vector<LRect> RandomRects(int width, int height, int count, int w, int h)
{
    std::mt19937 random(61);
    std::uniform_int_distribution<int> x(0, width - w - 1);
    std::uniform_int_distribution<int> y(0, height - h - 1);
    std::vector<LRect> rects;
    for (int k = 0; k < count; ++k) {
        const int left = x(random);
        const int top = y(random);
        rects.push_back({left, top, left + w, top + h});
    }
    return rects;
}

void BM_MaskCycle(benchmark::State& state)
{
    bench::DescribeRun(state, "page mask made, marked, cleared and rebuilt",
                       {bench::TimeAtMost(8, "ms")});
    MaskPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::vector<LRect> rects =
        RandomRects(page.page.Width(), page.page.Height(), kMarkedRects, 2 * kSpacing, 3 * kSpacing / 2);
    CLocPageMask mask;
    for (auto _ : state) {
        state.PauseTiming();
        page.Restore();
        state.ResumeTiming();
        mask.Init(page.page, page.job, *page.page.StaffTable(), 3);
        for (const LRect& rect : rects)
            mask.MarkRect(rect);
        mask.ClearStaffStrips();
        benchmark::DoNotOptimize(mask.RebuildRle());
    }
    page.Restore();
    RebuildPageRuns(page.page, ImageGetBits(page.image));
    state.counters["strips"] = static_cast<double>(mask.Strips().size());
}
BENCHMARK(BM_MaskCycle)->Unit(benchmark::kMillisecond);

void BM_FindDotInRect(benchmark::State& state)
{
    bench::DescribeRun(state, "dot search in dot windows",
                       {bench::AtLeast("windows_per_second", 200000, "windows/s")});
    MaskPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    // Dot windows: 0.9 spacings wide, a head's height plus 0.3 spacings.
    const std::vector<LRect> windows =
        RandomRects(page.page.Width(), page.page.Height(), 4096, kSpacing * 9 / 10, kSpacing * 13 / 10);
    std::vector<std::int16_t> counts(256);
    std::vector<std::int16_t> edges(1024);
    std::size_t k = 0;
    std::int64_t dots = 0;
    for (auto _ : state) {
        const LRect& w = windows[k++ % windows.size()];
        SRect window;
        SetSRect(window, w.left, w.top, w.right, w.bottom);
        SRect found{};
        const int x = FindDotInRect(page.page, window, counts.data(), edges.data(), kSpacing * 2 / 10,
                                    kSpacing * 7 / 10, 0, found);
        dots += x != 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["windows_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                              benchmark::Counter::kIsRate);
    state.counters["dots"] = static_cast<double>(dots);
}
BENCHMARK(BM_FindDotInRect);

void BM_ShapeMoments(benchmark::State& state)
{
    bench::DescribeRun(state, "shape moments of a 3 x 2 line-spacing box",
                       {bench::TimeAtMost(20, "us")});
    MaskPage& page = ThePage();
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    const std::vector<LRect> boxes =
        RandomRects(page.page.Width(), page.page.Height(), 1024, 3 * kSpacing, 2 * kSpacing);
    std::size_t k = 0;
    ShapeMoments moments;
    for (auto _ : state) {
        const LRect& b = boxes[k++ % boxes.size()];
        moments.Compute(page.page, b.left, b.top, b.right, b.bottom);
        benchmark::DoNotOptimize(moments.I2());
    }
}
BENCHMARK(BM_ShapeMoments)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
