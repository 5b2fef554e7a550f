// The thumbnail of a page image, as the Scan dialog and Image Info show it.
//
// Target on one core of a release build:
//   SetImage of a 1-bit A4 page at 300 dpi (2480 x 3508) into a
//   180 x 220 control                  at most 4 ms
//
// The page holds twelve staves with note heads, so that the block counts see
// a share of ink like a printed page's.

#include "bench_run.h"
#include "bench_target.h"
#include "images/image_handle.h"
#include "images/image_wrapper.h"
#include "images/thumbnail_ctrl.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>

namespace
{

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kStaves = 12;
constexpr int kStaffSpace = 25;

// Sets pixels black: in a page object's sense a set bit is white.
void blacken(ImageRecord* page, int x0, int y0, int x1, int y1)
{
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
        std::uint8_t* row = ImageGetRow(page, y);
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x)
            row[x >> 3] &= static_cast<std::uint8_t>(~(0x80 >> (x & 7)));
    }
}

void pageOfStaves(CImage& image)
{
    ImageSlot slot;
    slot.m_pRecord = ImageNew();
    ImageCreate(slot.m_pRecord.get(), kHeight, kWidth, kImageBinary);
    ImageRecord* page = slot.m_pRecord.get();
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = ImageGetRow(page, y);
        std::fill(row, row + ImageGetStride(page), 0xFF);
    }
    for (int staff = 0; staff < kStaves; ++staff) {
        const int top = 200 + staff * 270;
        for (int line = 0; line < 5; ++line)
            blacken(page, 150, top + line * kStaffSpace, kWidth - 150, top + line * kStaffSpace + 3);
        for (int x = 300; x < kWidth - 200; x += 90) {
            const int head = top + (x / 90 % 9) * kStaffSpace / 2;
            blacken(page, x, head - 10, x + 30, head + 10);
            blacken(page, x + 27, head - 80, x + 30, head);
        }
    }
    image.Attach(&slot);
}

void BM_SetImageA4IntoSmallControl(benchmark::State& state)
{
    bench::DescribeRun(state, "thumbnail of a 1-bit A4 page", {bench::TimeAtMost(4, "ms")});
    CImage image;
    pageOfStaves(image);
    CThumbnailCtrl control;
    control.resize(180, 220);
    for (auto _ : state) {
        const bool built = control.SetImage(image, false);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_SetImageA4IntoSmallControl)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
