// Speed of the image wrapper on an A4 page engraved by LilyPond at 300 dpi
// (2480 x 3508, twelve staves).
//
// Targets on one core of a release build:
//   ImgEstimateSkew of the page                 at most 2 ms
//   the 25 % display copy of the page           at most 5 ms
//   CImage::Load of the Group 4 page            at most 20 ms
// The counters report what the estimate found, so that a fast wrong answer
// shows.

#include "bench_target.h"
#include "engraved_a4_page.h"
#include "images/image_wrapper.h"
#include "images/skew_estimate.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int kDpi = 300;

void BM_EstimateSkew(benchmark::State& state)
{
    bench::DescribeRun(state, "skew estimate of an A4 page", {bench::TimeAtMost(2, "ms")});
    ImageHandle page;
    if (!TheEngravedA4Page().Made() ||
        ImgLoadPage(TheEngravedA4Page().m_strTiff.c_str(), 1, &page) != kImgOk) {
        state.SkipWithError("no engraved page");
        return;
    }
    double angle = 0.0;
    int spacing = 0;
    for (auto _ : state) {
        angle = ImgEstimateSkew(page.get(), true, &spacing, kDpi);
        benchmark::DoNotOptimize(angle);
    }
    state.counters["angle"] = angle;
    state.counters["spacing"] = spacing;
}
BENCHMARK(BM_EstimateSkew)->Unit(benchmark::kMicrosecond);

// The reduced copy made again for a display rectangle at a quarter of the
// page's size, as every change of zoom makes it.
void BM_DisplayCopyAtQuarterSize(benchmark::State& state)
{
    bench::DescribeRun(state, "25 % display copy of an A4 page", {bench::TimeAtMost(5, "ms")});
    CImage image;
    if (!TheEngravedA4Page().Made() || image.Load(TheEngravedA4Page().m_strTiff.c_str(), 1) != kImgOk) {
        state.SkipWithError("no engraved page");
        return;
    }
    LSize size;
    image.GetSize(&size);
    const LRect quarter{0, 0, size.cx / 4, size.cy / 4};
    for (auto _ : state) {
        image.SetDisplayRect(quarter, 0, 0);
        benchmark::DoNotOptimize(image.GetDisplayImage());
    }
    state.counters["zoom"] = image.Zoom();
}
BENCHMARK(BM_DisplayCopyAtQuarterSize)->Unit(benchmark::kMillisecond);

void BM_LoadGroup4Page(benchmark::State& state)
{
    bench::DescribeRun(state, "a Group 4 page loaded into the image wrapper",
                       {bench::TimeAtMost(20, "ms")});
    if (!TheEngravedA4Page().Made()) {
        state.SkipWithError("no engraved page");
        return;
    }
    const char* path = TheEngravedA4Page().m_strTiff.c_str();
    for (auto _ : state) {
        CImage image;
        if (image.Load(path, 1) != kImgOk)
            state.SkipWithError("the page did not load");
        benchmark::DoNotOptimize(image.GetPage());
    }
}
BENCHMARK(BM_LoadGroup4Page)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
