// Speed of the page-image library on A4 pages at 300 dpi (2480 x 3508).
//
// Targets on one core of a release build:
//   reading a Group 4 TIFF page         under 15 ms
//   loading a file of three such pages  under 50 ms (its size check and
//                                       progress included)
//   automatic threshold of a grey page  under 10 ms
//   quarter turn of a 1-bit page        under 10 ms
//   turn of a 1-bit page by 0.7 degrees under 30 ms
//
// The pages are drawn here like printed music (staves, note heads, stems,
// beams) so that the bit-skipping loops see a realistic share of ink.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_rotate.h"
#include "images/pixel_ops.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

void fillRect(ImageRecord* page, int x0, int y0, int x1, int y1)
{
    for (int y = std::max(y0, 0); y < std::min(y1, kHeight); ++y) {
        std::uint8_t* row = ImageGetRow(page, y);
        for (int x = std::max(x0, 0); x < std::min(x1, kWidth); ++x)
            row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
}

// A 1-bit page of twelve staves with notes, stems and beams.
ImageRecordPtr musicPage()
{
    ImageRecordPtr page = ImageNewBinary(kHeight, kWidth);
    ImageSetXDpi(page.get(), 300);
    ImageSetYDpi(page.get(), 300);
    std::mt19937 random(1);
    for (int staff = 0; staff < 12; ++staff) {
        const int top = 200 + staff * 270;
        for (int line = 0; line < 5; ++line)
            fillRect(page.get(), 150, top + line * 24, kWidth - 150, top + line * 24 + 3);
        for (int x = 260; x < kWidth - 220; x += 70) {
            const int y = top - 36 + static_cast<int>(random() % 14) * 12;
            for (int dy = -10; dy <= 10; ++dy) {
                const int half = static_cast<int>(14 * std::sqrt(1.0 - dy * dy / 121.0));
                fillRect(page.get(), x - half, y + dy, x + half, y + dy + 1);
            }
            fillRect(page.get(), x + 12, y - 84, x + 15, y);
            if ((x / 70) % 2 == 0)
                fillRect(page.get(), x + 12, y - 84, x + 85, y - 74);
        }
    }
    return page;
}

// The same page in grey, ink and paper with some scanner noise.
ImageRecordPtr greyPage(const ImageRecord* binary)
{
    ImageRecordPtr page = ImageNew();
    ImageCreate(page.get(), kHeight, kWidth, kImageGrey);
    std::mt19937 random(2);
    for (int y = 0; y < kHeight; ++y) {
        const std::uint8_t* in = ImageGetRow(binary, y);
        std::uint8_t* out = ImageGetRow(page.get(), y);
        for (int x = 0; x < kWidth; ++x) {
            const bool ink = (in[x >> 3] >> (7 - (x & 7))) & 1;
            out[x] = static_cast<std::uint8_t>((ink ? 40 : 200) + random() % 32);
        }
    }
    return page;
}

struct Pages {
    ImageRecordPtr binary = musicPage();
    ImageRecordPtr grey = greyPage(binary.get());
    std::string g4Path = (std::filesystem::temp_directory_path() /
                          ("orvanta-bench-page-" + std::to_string(::getpid()) + ".tif"))
                             .string();
    std::string threePath = g4Path + "-three.tif";
    Pages()
    {
        ImageSaveTiff(g4Path.c_str(), binary.get(), kFormatTiffGroup4);
        const ImageRecord* three[] = {binary.get(), binary.get(), binary.get()};
        ImageSaveArray(threePath.c_str(), three, 3, kFormatTiffGroup4);
    }
    ~Pages()
    {
        std::remove(g4Path.c_str());
        std::remove(threePath.c_str());
    }
};

Pages& pages()
{
    static Pages s_pages;
    return s_pages;
}

void BM_ReadGroup4Page(benchmark::State& state)
{
    bench::DescribeRun(state, "a Group 4 TIFF page read", {bench::TimeAtMost(15, "ms")});
    const std::string& path = pages().g4Path;
    for (auto _ : state) {
        TiffFilePtr file = TiffOpenRead(path.c_str());
        ImageRecord page;
        if (!file || LoadTiff(file.get(), &page) != kImageOk)
            state.SkipWithError("the page did not read");
        benchmark::DoNotOptimize(page.m_pBits);
    }
}
BENCHMARK(BM_ReadGroup4Page)->Unit(benchmark::kMillisecond);

void BM_LoadPageFile(benchmark::State& state)
{
    bench::DescribeRun(state, "a file of three Group 4 pages loaded",
                       {bench::TimeAtMost(50, "ms")});
    const std::string& path = pages().threePath;
    for (auto _ : state) {
        int code = 0;
        const ImageListPtr list = ImageLoadFile(path.c_str(), &code);
        if (ImageListCount(list.get()) != 3)
            state.SkipWithError("the pages did not read");
        benchmark::DoNotOptimize(list.get());
    }
}
BENCHMARK(BM_LoadPageFile)->Unit(benchmark::kMillisecond);

void BM_AutoThreshold(benchmark::State& state)
{
    bench::DescribeRun(state, "automatic threshold of a grey page", {bench::TimeAtMost(10, "ms")});
    const ImageRecord* grey = pages().grey.get();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageAutoThreshold(grey));
}
BENCHMARK(BM_AutoThreshold)->Unit(benchmark::kMillisecond);

void BM_Rotate(benchmark::State& state, double degrees)
{
    if (degrees == 90.0)
        bench::DescribeRun(state, "quarter turn of a 1-bit page", {bench::TimeAtMost(10, "ms")});
    else
        bench::DescribeRun(state, "turn of a 1-bit page by 0.7 degrees",
                           {bench::TimeAtMost(30, "ms")});
    const ImageRecord* page = pages().binary.get();
    for (auto _ : state) {
        ImageRecord turned;
        if (Rotate(&turned, page, degrees, true) != kImageOk)
            state.SkipWithError("the page did not turn");
        benchmark::DoNotOptimize(turned.m_pBits);
    }
}
BENCHMARK_CAPTURE(BM_Rotate, QuarterTurn, 90.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Rotate, SmallAngle, 0.7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
