/*
 * Builds a recognition page whose staves and barlines come from a JSON truth file instead of
 * detection, while the row and column runs come from the TIFF. The constructor does all the work
 * and leaves `ok` false when it returns early. Rows then gives one staff at a time and moves the
 * table's current staff as it does so.
 */
#include "sign_bench_page.h"

#include "barline_truth.h"
#include "images/image_files.h"
#include "recognition/pages/runs/run_builders.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{

constexpr std::size_t kColumnListValues = 1004;

} // namespace

SignPage::SignPage(const std::string& name)
{
    const std::filesystem::path folder = ORVANTA_RECOGNITION_PAGES;
    std::ifstream file(folder / (name + ".json"));
    if (!file)
        return;
    truth = nlohmann::json::parse(file, nullptr, false);
    int code = 0;
    m_image = ImageLoadFile((folder / (name + ".tif")).string().c_str(), &code);
    if (m_image == nullptr || ImageListCount(m_image.get()) < 1)
        return;
    const ImageRecord* image = ImageListGet(m_image.get(), 0);
    SetPageDescriptor(analysis.Descriptor(), ImageGetWidth(image), ImageGetHeight(image), 0);
    analysis.SetResolution(truth.value("dpi", 300));
    const auto bytes = static_cast<std::size_t>(analysis.Descriptor().m_nByteSize / 2);
    table = analysis.AllocStaffTable();
    // The chain stops at the first failure, so a builder runs only on run sets that have their
    // storage. A builder that returns 0 fails the page too.
    ok = table != nullptr && analysis.RowRuns().Allocate(bytes) &&
         analysis.ColumnRuns().Allocate(bytes) &&
         BuildRowRuns(analysis.Descriptor(), ImageGetBits(image), analysis.RowRuns()) > 0 &&
         BuildColumnRuns(analysis.Descriptor(), ImageGetBits(image), analysis.ColumnRuns()) > 0;
    if (!ok)
        return;
    FillStaffTableFromTruth(analysis, *table, truth);
    bars.assign(static_cast<std::size_t>(table->Count), BarlineBlock{});
    for (int s = 0; s < table->Count; ++s) {
        BarlineBlock& block = bars[static_cast<std::size_t>(s)];
        // Row 0 is kept for the count, so rows[0].left ends as the next free row: 4 after three
        // barlines, 1 after none. Barlines that no longer fit are dropped.
        int row = 1;
        for (const TruthBarline& bar : TruthBarlinesOf(truth, s)) {
            if (row >= kBarlineRowsPerStaff)
                break;
            const StaffRecord& staff = table->Staves[s];
            // Rounded outwards to cover the whole bar: x 100.4 with width 3.2 gives 100 to 104.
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
    // In the order in which SignWorkBuffers takes the blocks below; change both together. The
    // blocks must have their size before the lists are made over them.
    const std::size_t sizes[10] = {kColumnListValues,     kColumnListValues, kColumnListValues,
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

// Needs `ok` and an `s` below table->Count; neither is checked. The neighbour is null before the
// first staff and after the last.
StaffRowSet SignPage::Rows(int s)
{
    SetCurrentStaff(*table, s);
    return StaffRowSet{s, &table->Staves[s], s > 0 ? &table->Staves[s - 1] : nullptr,
                       s + 1 < table->Count ? &table->Staves[s + 1] : nullptr};
}
