/*
 * Sets up what the sign tests work on: guarded work lists, and an engraved page with staves and
 * barlines taken from its truth. The lists hand out spans that end before the guard values, so
 * GuardsHold can show afterwards whether a write ran over. The page applies the optional edit to
 * the image before the recognition page is built from it, then fills the staff table and the
 * barline blocks.
 */
#include "sign_pages.h"

#include "recognition/barline_truth.h"
#include "recognition/engraved_pages.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cmath>

namespace
{

// The list header and 250 items of four values.
constexpr std::size_t kColumnListValues = 1004;
constexpr std::size_t kPerStaffBlocks = 36;
constexpr std::size_t kPerGapBlocks = 37;

} // namespace

CSignWorkLists::CSignWorkLists(int width, int height)
{
    const std::size_t projection = 4 * static_cast<std::size_t>(std::max(width, height));
    const std::size_t sizes[10] = {kColumnListValues,
                                   kColumnListValues,
                                   kColumnListValues,
                                   kColumnListValues,
                                   projection,
                                   projection,
                                   kColumnListValues,
                                   kColumnListValues,
                                   kPerStaffBlocks * kStaffBlockValues,
                                   kPerGapBlocks * kStaffBlockValues};
    for (std::size_t i = 0; i < m_Blocks.size(); ++i) {
        m_Blocks[i].assign(sizes[i] + kListGuards, 0);
        std::fill(m_Blocks[i].begin() + static_cast<std::ptrdiff_t>(sizes[i]), m_Blocks[i].end(),
                  kListGuard);
    }
    // The spans point into m_Blocks, so no block may be resized after this.
    const auto span = [&](std::size_t i) {
        return std::span<std::int16_t>(m_Blocks[i].data(), sizes[i]);
    };
    m_Buffers = SignWorkBuffers{span(0), span(1), span(2), span(3), span(4), span(5),
                                span(6), span(7), span(8), span(9), {}};
    ClearColumns();
    RectList(m_Buffers.m_ChordDiagrams).Clear();
    RectList(m_Buffers.m_Excluded).Clear();
    // The first value is the list's end index; an empty list ends right behind its header, not at
    // the 0 left by the fill above.
    for (std::size_t b = 0; b < kPerStaffBlocks; ++b)
        m_Buffers.m_StaffBlocks[b * kStaffBlockValues] = kRectListHeader;
    for (std::size_t b = 0; b < kPerGapBlocks; ++b)
        m_Buffers.m_GapBlocks[b * kStaffBlockValues] = kRectListHeader;
    SelectStaffBlock(0);
}

void CSignWorkLists::ClearColumns()
{
    for (std::span<std::int16_t> list : {m_Buffers.m_Strokes, m_Buffers.m_AboveColumns,
                                         m_Buffers.m_StaffColumns, m_Buffers.m_BelowColumns})
        RectList(list).Clear();
}

bool CSignWorkLists::GuardsHold() const
{
    for (const auto& block : m_Blocks)
        if (!std::all_of(block.end() - kListGuards, block.end(),
                         [](std::int16_t v) { return v == kListGuard; }))
            return false;
    return true;
}

// `s` must be below kPerStaffBlocks, or the subspan leaves the buffer.
void CSignWorkLists::SelectStaffBlock(int s)
{
    m_Buffers.m_StaffBlock = m_Buffers.m_StaffBlocks.subspan(
        static_cast<std::size_t>(s) * kStaffBlockValues, kStaffBlockValues);
}

CTestPage CSignPage::Edited(const std::string& name, const nlohmann::json& truth, const Edit& edit)
{
    CTestPage image = LoadEngravedPage(name);
    if (edit)
        edit(image, truth);
    return image;
}

// Each initialiser uses the member before it, so m_truth, m_image and m_built must stay declared
// in that order.
CSignPage::CSignPage(const std::string& name, const Edit& edit)
    : m_truth(LoadPageTruth(name)), m_image(Edited(name, m_truth, edit)),
      m_built(m_image, m_truth.value("dpi", 300))
{
    m_pTable = m_built.Page().AllocStaffTable();
    FillStaffTableFromTruth(m_built.Page(), *m_pTable, m_truth);
    m_bars.assign(static_cast<std::size_t>(m_pTable->Count), BarlineBlock{});
    for (int s = 0; s < m_pTable->Count; ++s) {
        BarlineBlock& block = m_bars[static_cast<std::size_t>(s)];
        const StaffRecord& staff = m_pTable->Staves[s];
        // Row 0 is kept for the index behind the last bar: three bars fill rows 1 to 3 and leave 4
        // in rows[0].left. Bars that no longer fit are dropped.
        int row = 1;
        for (const TruthBarline& bar : TruthBarlinesOf(m_truth, s)) {
            if (row >= kBarlineRowsPerStaff)
                break;
            // Rounded outwards so the row covers the whole bar: x 100.4 and width 2.3 give 100 to
            // 103.
            const int left = static_cast<int>(std::floor(bar.x));
            const int right = static_cast<int>(std::ceil(bar.x + bar.width));
            block.rows[row++] = BarlineRow{
                static_cast<std::int16_t>(left), static_cast<std::int16_t>(staff.Breaks[0].y[0]),
                static_cast<std::int16_t>(right), static_cast<std::int16_t>(staff.Breaks[0].y[4]),
                kBarThin};
        }
        block.rows[0].left = static_cast<std::int16_t>(row);
    }
}

// Also makes `s` the table's current staff, so call it again when going back to another staff. The
// neighbours are null at the table's ends.
StaffRowSet CSignPage::Rows(int s)
{
    SetCurrentStaff(*m_pTable, s);
    StaffRecord* staves = m_pTable->Staves;
    return StaffRowSet{s, &staves[s], s > 0 ? &staves[s - 1] : nullptr,
                       s + 1 < m_pTable->Count ? &staves[s + 1] : nullptr};
}
