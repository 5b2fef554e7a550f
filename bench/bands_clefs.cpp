// Speed of the sign recognition's staff scans on an A4 page engraved by
// LilyPond at 300 dpi (2480 x 3508): an orchestral system of twelve staves,
// the staff-detection page of the recognition tests. The staff table and
// the barlines come from the page's truth; the run sets are built outside
// the timing.
//
// Targets on one core of a release build:
//   RecognizeStartClef on every staff                      at most 2 ms
//   ScanMeasureBands over every measure of the page        at most 5 ms

#include "barline_truth.h"
#include "images/image_files.h"
#include "images/image_list.h"
#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_builders.h"
#include "recognition/signs/clef_search.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

constexpr const char* kPageName = "staves-1";
constexpr std::size_t kColumnListValues = 1004;

struct EngravedPage {
    ImageListPtr list;
    nlohmann::json truth;
};

EngravedPage ReadPage(const std::filesystem::path& folder)
{
    EngravedPage page;
    std::ifstream truth(folder / (std::string(kPageName) + ".json"));
    if (!truth)
        return page;
    page.truth = nlohmann::json::parse(truth, nullptr, false);
    int code = 0;
    page.list = ImageLoadFile((folder / (std::string(kPageName) + ".tif")).string().c_str(), &code);
    return page;
}

const EngravedPage& Page()
{
    static const EngravedPage s_page = ReadPage(ORVANTA_RECOGNITION_PAGES);
    return s_page;
}

// The page in recognition with its staff table and barline blocks from the
// truth, and the sign recognition's work lists.
struct SignPage {
    CRecognitionPage analysis;
    PageStaffTable* table = nullptr;
    std::vector<BarlineBlock> bars;
    std::array<std::vector<std::int16_t>, 10> blocks;
    SignWorkBuffers lists;
    bool ok = false;

    SignPage()
    {
        const EngravedPage& page = Page();
        if (page.list == nullptr || ImageListCount(page.list.get()) < 1)
            return;
        const ImageRecord* image = ImageListGet(page.list.get(), 0);
        SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
        analysis.SetResolution(300);
        const auto bytes = static_cast<std::size_t>(analysis.Descriptor().m_nByteSize / 2);
        table = analysis.AllocStaffTable();
        ok = table != nullptr && analysis.RowRuns().Allocate(bytes) &&
             analysis.ColumnRuns().Allocate(bytes) &&
             BuildRowRuns(analysis.Descriptor(), ImageGetBits(image), analysis.RowRuns()) > 0 &&
             BuildColumnRuns(analysis.Descriptor(), ImageGetBits(image), analysis.ColumnRuns()) > 0;
        if (!ok)
            return;
        FillStaffTableFromTruth(analysis, *table, page.truth);
        bars.assign(static_cast<std::size_t>(table->Count), BarlineBlock{});
        for (int s = 0; s < table->Count; ++s) {
            BarlineBlock& block = bars[static_cast<std::size_t>(s)];
            int row = 1;
            for (const TruthBarline& bar : TruthBarlinesOf(page.truth, s)) {
                if (row >= kBarlineRowsPerStaff)
                    break;
                const StaffRecord& staff = table->Staves[s];
                block.rows[row++] =
                    BarlineRow{static_cast<std::int16_t>(std::floor(bar.x)),
                               static_cast<std::int16_t>(staff.Breaks[0].y[0]),
                               static_cast<std::int16_t>(std::ceil(bar.x + bar.width)),
                               static_cast<std::int16_t>(staff.Breaks[0].y[4]), kBarThin};
            }
            block.rows[0].left = static_cast<std::int16_t>(row);
        }
        const std::size_t projection =
            4 * static_cast<std::size_t>(std::max(analysis.Width(), analysis.Height()));
        const std::size_t sizes[10] = {
            kColumnListValues,     kColumnListValues, kColumnListValues,
            kColumnListValues,     projection,        projection,
            kColumnListValues,     kColumnListValues, 36 * kStaffBlockValues,
            37 * kStaffBlockValues};
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i].assign(sizes[i], 0);
        lists = SignWorkBuffers{blocks[0], blocks[1], blocks[2], blocks[3], blocks[4], blocks[5],
                                blocks[6], blocks[7], blocks[8], blocks[9], {}};
        for (std::span<std::int16_t> list : {lists.m_ChordDiagrams, lists.m_Excluded})
            RectList(list).Clear();
    }

    StaffRowSet Rows(int s)
    {
        SetCurrentStaff(*table, s);
        return StaffRowSet{s, &table->Staves[s], s > 0 ? &table->Staves[s - 1] : nullptr,
                           s + 1 < table->Count ? &table->Staves[s + 1] : nullptr};
    }
};

void BM_StartClefOfEveryStaff(benchmark::State& state)
{
    SignPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (int s = 0; s < page.table->Count; ++s) {
            const StaffRowSet rows = page.Rows(s);
            SRect rect{};
            found += RecognizeStartClef(page.analysis, rect, page.lists, *rows.m_pStaff, s) != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["staves"] = page.table->Count;
    state.counters["clefs"] = found;
}
BENCHMARK(BM_StartClefOfEveryStaff)->Unit(benchmark::kMillisecond);

void BM_MeasureBandsOfEveryMeasure(benchmark::State& state)
{
    SignPage page;
    if (!page.ok) {
        state.SkipWithError("no engraved page");
        return;
    }
    int measures = 0;
    for (auto _ : state) {
        measures = 0;
        for (int s = 0; s < page.table->Count; ++s) {
            const StaffRowSet rows = page.Rows(s);
            for (std::span<std::int16_t> list :
                 {page.lists.m_Strokes, page.lists.m_AboveColumns, page.lists.m_StaffColumns,
                  page.lists.m_BelowColumns})
                RectList(list).Clear();
            for (int m = 1;; ++m) {
                StaffLineSample samples[2];
                MeasureBands bands{};
                if (GetMeasureBands(page.analysis, m, rows, samples, bands,
                                    page.bars[static_cast<std::size_t>(s)]) == 0)
                    break;
                measures += ScanMeasureBands(page.analysis, rows, page.lists, bands);
            }
        }
        benchmark::DoNotOptimize(measures);
    }
    state.counters["measures"] = measures;
}
BENCHMARK(BM_MeasureBandsOfEveryMeasure)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
