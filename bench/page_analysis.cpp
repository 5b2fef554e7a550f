// Speed of the page analysis (AnalysePage: run sets, staves and systems,
// barlines) on A4 pages engraved by LilyPond, the pages of the recognition
// tests: a page of piano systems (systems-1), a choir with piano and staff
// groups (groups-1) and an orchestral system of twelve staves (staves-1),
// at 300 dpi and the twelve staves also at 600 dpi. The pages are read from
// the tests' page folder (a test build makes them: build the target
// recognition_test_pages first).
//
// Target on one core of a release build: at most 100 ms a page at 300 dpi.
// Measured (release, one core, mean of three): piano 5.1 ms (7 staves, 68
// barline rows), choir and piano 8.5 ms (14 staves, 154), orchestra 5.6 ms
// (12 staves, 108); the orchestra at 600 dpi 15 ms.

#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/analyse_page.h"
#include "recognition/pages/page_analysis.h"
#include "recognition/pages/page_descriptor.h"
#include "store/page_resolution.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace
{

void BM_AnalysePage(benchmark::State& state, const char* name, int dpi)
{
    const std::filesystem::path path = std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / name;
    int code = 0;
    const ImageListPtr page =
        std::filesystem::exists(path) ? ImageLoadFile(path.string().c_str(), &code) : nullptr;
    if (page == nullptr || ImageListCount(page.get()) < 1) {
        state.SkipWithError("the engraved page is missing: build recognition_test_pages");
        return;
    }
    const ImageRecord* image = ImageListGet(page.get(), 0);
    SetPageDescriptor(g_PageDescriptor, ImageGetWidth(image), ImageGetHeight(image), 0);
    SetPageResolution(dpi);
    int staves = 0;
    int barlines = 0;
    for (auto _ : state) {
        CPageAnalysis analysis;
        if (AnalysePage(ImageGetBits(image), nullptr) != 1) {
            state.SkipWithError("the page analysis failed");
            return;
        }
        staves = analysis.StaffTable()->Count;
        barlines = 0;
        for (int s = 0; s < staves; ++s)
            barlines += analysis.BarlineBuffer()->blocks[s].Count() - 1;
    }
    state.counters["staves"] = staves;
    state.counters["barlines"] = barlines;
}
BENCHMARK_CAPTURE(BM_AnalysePage, piano_300, "systems-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalysePage, choir_piano_300, "groups-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalysePage, orchestra_300, "staves-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AnalysePage, orchestra_600, "staves_600-1.tif", 600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
