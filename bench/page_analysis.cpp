// Speed of the page analysis (AnalysePage: run sets, staves and systems,
// barlines) on A4 pages engraved by LilyPond, the pages of the recognition
// tests: a page of piano systems (systems-1), a choir with piano and staff
// groups (groups-1) and an orchestral system of twelve staves (staves-1),
// at 300 dpi and the twelve staves also at 600 dpi, as the tests keep
// them.
//
// Target on one core of a release build: at most 100 ms a page at 300 dpi.
// Measured (release, one core, mean of three): piano 5.1 ms (7 staves, 68
// barline rows), choir and piano 8.5 ms (14 staves, 154), orchestra 5.6 ms
// (12 staves, 108); the orchestra at 600 dpi 15 ms.
//
// Then the page's systems and barline records made in a new score
// (BuildSystemObjects and WriteSystemBarlines, the page analysed once
// beforehand). Target: at most 5 ms a page. Measured (release, one core,
// mean of three): piano 0.05 ms (42 barline records), choir and piano
// 0.07 ms (98), orchestra 0.04 ms (84), the orchestra at 600 dpi 0.04 ms.

#include "bench_target.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/page/analyse_page.h"
#include "recognition/pages/score_records/barline_records.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/page_descriptor.h"
#include "recognition/pages/score_records/system_objects.h"
#include "store/page_resolution.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_tree.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace
{

// The engraved page `name`; null (the benchmark skipped) when it is
// missing.
ImageListPtr LoadPage(benchmark::State& state, const char* name)
{
    const std::filesystem::path path = std::filesystem::path(ORVANTA_RECOGNITION_PAGES) / name;
    int code = 0;
    ImageListPtr page = std::filesystem::exists(path) ? ImageLoadFile(path.string().c_str(), &code) : nullptr;
    if (page == nullptr || ImageListCount(page.get()) < 1) {
        state.SkipWithError("the engraved page is missing from the tests' kept pages");
        return nullptr;
    }
    return page;
}

// `analysis` described as the page `image` at `dpi`, as the driver
// describes the page it recognises.
void DescribePage(CRecognitionPage& analysis, const ImageRecord* image, int dpi)
{
    SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
    analysis.SetResolution(dpi);
}

void BM_AnalysePage(benchmark::State& state, const char* name, int dpi)
{
    const std::string what =
        "page analysis of " + std::string(name) + " at " + std::to_string(dpi) + " dpi";
    if (dpi == 300)
        bench::DescribeRun(state, what, {bench::TimeAtMost(100, "ms")});
    else
        bench::DescribeRun(state, what);
    const ImageListPtr page = LoadPage(state, name);
    if (page == nullptr)
        return;
    const ImageRecord* image = ImageListGet(page.get(), 0);
    int staves = 0;
    int barlines = 0;
    for (auto _ : state) {
        CRecognitionPage analysis;
        DescribePage(analysis, image, dpi);
        if (AnalysePage(analysis, ImageGetBits(image), nullptr, nullptr) != 1) {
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

// A new score with one page of the image's size, selected at cursor 0.
class CNewScore
{
public:
    CNewScore(int width, int height, int dpi)
    {
        m_pHeader = NewScoreHeader();
        m_pContext = InitScoreHeader(m_pHeader);
        SetCurrentScoreHeader(m_pHeader);
        SetPageResolution(dpi);
        PageFormat& format = m_pContext->m_Format;
        format.m_awWords[0] = 1;
        format.m_awWords[4] = static_cast<std::uint16_t>(dpi);
        format.m_awWords[6] = static_cast<std::uint16_t>(width);
        format.m_awWords[7] = static_cast<std::uint16_t>(height);
        InsertScorePart(m_pHeader, m_pContext, 0, "Recognised", "R");
        InsertPage(m_pHeader, m_pContext, 0);
    }
    ~CNewScore()
    {
        SetCurrentScoreHeader(nullptr);
        CloseJournal(m_pHeader);
    }
    CNewScore(const CNewScore&) = delete;
    CNewScore& operator=(const CNewScore&) = delete;

    ScoreHeader* Header() const { return m_pHeader; }
    ScoreContext* Context() const { return m_pContext; }

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
};

void BM_SystemsAndBarlineRecords(benchmark::State& state, const char* name, int dpi)
{
    bench::DescribeRun(state,
                       "systems and barline records of " + std::string(name) + " at " +
                           std::to_string(dpi) + " dpi",
                       {bench::TimeAtMost(5, "ms")});
    const ImageListPtr page = LoadPage(state, name);
    if (page == nullptr)
        return;
    const ImageRecord* image = ImageListGet(page.get(), 0);
    CRecognitionPage analysis;
    DescribePage(analysis, image, dpi);
    // The store makes the page's records by the page's size, as the driver
    // hands it over.
    g_PageImageSize = analysis.Descriptor();
    if (AnalysePage(analysis, ImageGetBits(image), nullptr, nullptr) != 1) {
        state.SkipWithError("the page analysis failed");
        return;
    }
    const PageStaffTable analysedTable = *analysis.StaffTable();
    const PageBarlines analysedRows = *analysis.BarlineBuffer();
    int records = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CNewScore score(ImageGetWidth(image), ImageGetHeight(image), dpi);
            *analysis.StaffTable() = analysedTable;
            *analysis.BarlineBuffer() = analysedRows;
            state.ResumeTiming();
            if (BuildSystemObjects(analysis, score.Header(), score.Context(),
                                   *analysis.StaffTable(), analysis.BarlineBuffer(),
                                   analysis.SpaceBarlineBuffer()) != 1 ||
                WriteSystemBarlines(analysis, score.Context(), *analysis.StaffTable(),
                                    *analysis.BarlineBuffer(), false) != 1) {
                state.SkipWithError("the systems or their barlines failed");
                return;
            }
            state.PauseTiming();
            records = 0;
            for (int s = 0; s < analysis.StaffTable()->Count; ++s)
                records += analysis.BarlineBuffer()->blocks[s].Count() - 1;
        }
        state.ResumeTiming();
    }
    state.counters["barlines"] = records;
}
BENCHMARK_CAPTURE(BM_SystemsAndBarlineRecords, piano_300, "systems-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SystemsAndBarlineRecords, choir_piano_300, "groups-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SystemsAndBarlineRecords, orchestra_300, "staves-1.tif", 300)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SystemsAndBarlineRecords, orchestra_600, "staves_600-1.tif", 600)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
