// Speed of the image editor's document on an A4 page engraved by LilyPond
// at 300 dpi (2480 x 3508, twelve staves, CCITT Group 4).
//
// Targets on one core of a release build:
//   a 10-page file of that page opened            at most 100 ms
//   the page's bitmap at 25 %                     at most 5 ms
//   the page's bitmap at 100 %                    at most 8 ms
//   Rotate Any 3 degrees clipped, 1-bit page      at most 40 ms
// The counters report the pages and sizes made, so that a fast wrong answer
// shows.

#include "bench_target.h"
#include "engraved_a4_page.h"
#include "image_doc/image_doc.h"
#include "image_doc/image_doc_file.h"
#include "image_doc/page_picture.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kPages = 10;

// The engraved page ten times over in one file (tiffcp), made at first use
// and removed when the program ends.
class CTenPageFile
{
public:
    CTenPageFile()
    {
        if (!TheEngravedA4Page().Made())
            return;
        const std::string file = (std::filesystem::temp_directory_path() /
                                  ("orvanta-bench-ten-" + std::to_string(getpid()) + ".tif"))
                                     .string();
        std::string command = "tiffcp";
        for (int i = 0; i < kPages; ++i)
            command += " '" + TheEngravedA4Page().m_strTiff + "'";
        command += " '" + file + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            m_strPath = file;
    }
    ~CTenPageFile()
    {
        if (!m_strPath.empty())
            std::filesystem::remove(m_strPath);
    }
    CTenPageFile(const CTenPageFile&) = delete;
    CTenPageFile& operator=(const CTenPageFile&) = delete;
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

const std::string& tenPageFile()
{
    static const CTenPageFile file;
    return file.Path();
}

void BM_OpenTenPages(benchmark::State& state)
{
    bench::DescribeRun(state, "a 10-page image file opened", {bench::TimeAtMost(100, "ms")});
    if (tenPageFile().empty()) {
        state.SkipWithError("no ten-page file");
        return;
    }
    int pages = 0;
    for (auto _ : state) {
        CImageDoc doc;
        ImageOpenReport report;
        OpenImagePages(doc, tenPageFile(), &report);
        pages = doc.GetPageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_OpenTenPages)->Unit(benchmark::kMillisecond);

void BM_PageBitmap(benchmark::State& state)
{
    if (state.range(0) == 25)
        bench::DescribeRun(state, "the page's bitmap at 25 %", {bench::TimeAtMost(5, "ms")});
    else
        bench::DescribeRun(state, "the page's bitmap at 100 %", {bench::TimeAtMost(8, "ms")});
    CImageDoc doc;
    ImageOpenReport report;
    if (!TheEngravedA4Page().Made() || !OpenImagePages(doc, TheEngravedA4Page().m_strTiff, &report)) {
        state.SkipWithError("no engraved page");
        return;
    }
    const int percent = static_cast<int>(state.range(0));
    const ImageRecord* page = doc.GetCurrentPage();
    const QSize size(ImageGetWidth(page) * percent / 100, ImageGetHeight(page) * percent / 100);
    QImage bitmap;
    for (auto _ : state) {
        bitmap = PageAtSize(page, size);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
    state.counters["width"] = bitmap.width();
}
BENCHMARK(BM_PageBitmap)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_RotateThreeDegreesClipped(benchmark::State& state)
{
    bench::DescribeRun(state, "Rotate Any 3 degrees, clipped, 1-bit page",
                       {bench::TimeAtMost(40, "ms")});
    CImageDoc source;
    ImageOpenReport report;
    if (!TheEngravedA4Page().Made() ||
        !OpenImagePages(source, TheEngravedA4Page().m_strTiff, &report)) {
        state.SkipWithError("no engraved page");
        return;
    }
    int width = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CImageDoc doc;
        doc.SetPage(0, source.GetCurrentPage());
        state.ResumeTiming();
        doc.RotatePage(3, false, false);
        width = ImageGetWidth(doc.GetCurrentPage());
    }
    state.counters["width"] = width;
}
BENCHMARK(BM_RotateThreeDegreesClipped)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
