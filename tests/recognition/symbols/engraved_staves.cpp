/*
 * Loads a page with its truth, fills the staff table from that truth, and makes staves whose
 * parameters point at buffers owned here. A stave must therefore not outlive the object that made
 * it. The static helpers turn truth symbols into rectangles and stretch stems along the ink.
 */
#include "engraved_staves.h"

#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

CEngravedStaves::CEngravedStaves(const char* name)
    : m_page(LoadEngravedPage(name)), m_truth(LoadPageTruth(name)), m_built(m_page, m_truth.value("dpi", 300))
{
    m_pTable = m_built.Page().AllocStaffTable();
    FillStaffTableFromTruth(m_built.Page(), *m_pTable, m_truth);
    const std::size_t size = static_cast<std::size_t>(std::max(m_page.Width(), m_page.Height())) * 2;
    m_storage.assign(kTransferBufferCount, std::vector<std::int16_t>(size));
    // These point into m_storage, so its vectors must not be resized afterwards.
    for (int k = 0; k < kTransferBufferCount; ++k)
        m_buffers[k] = m_storage[k].data();
}

std::unique_ptr<CLocStave> CEngravedStaves::MakeStave(int s)
{
    auto stave = std::make_unique<CLocStave>();
    stave->Reset();
    SetParams(s, stave->m_Params);
    return stave;
}

void CEngravedStaves::SetParams(int s, CLocStaveParams& params)
{
    const StaffRecord& staff = m_pTable->Staves[s];
    const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
    const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
    // With h = 80 the two sizes are 20 + 3 = 23 and 5 + 20 = 25, in integer division.
    params.Set(&staff, &m_built.Page().Descriptor(), (h + 2) / 4 + (h + 16) / 32, (h + 8) / 16 + (h + 2) / 4, false);
    params.m_pTrBuf = &m_buffers;
}

LRect CEngravedStaves::StemThroughInk(const CRecognitionPage& page, LRect stem)
{
    const int x = (stem.left + stem.right) / 2;
    std::int16_t start = static_cast<std::int16_t>(stem.top);
    std::int16_t end = 0;
    if (GetRunAt(page, x, start, end) == 0)
        stem.top = start;
    // The bottom is exclusive, so the probe starts one row higher; if it fails, the truth's edge
    // stays.
    start = static_cast<std::int16_t>(stem.bottom - 1);
    if (GetRunAt(page, x, start, end) == 0)
        stem.bottom = end;
    return stem;
}

LRect CEngravedStaves::Box(const nlohmann::json& symbol)
{
    const auto& b = symbol["box"];
    TruthSymbol t{b[0], b[1], b[2], b[3], symbol.value("staff", 0), ""};
    const SRect r = t.Rounded();
    return {r.left, r.top, r.right, r.bottom};
}
