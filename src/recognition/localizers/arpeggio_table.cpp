// Strokes stored and joined: a stroke that continues a stored one upwards
// or downwards (its end within the tolerance of the other's, its left
// within the tolerance too) extends it; the tolerance is the running mean
// of twice the strokes' widths.

#include "recognition/localizers/arpeggio_table.h"

#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/staff_table.h"

#include <cmath>

int CLocArpeggioTable::Reset()
{
    m_nCount = 0;
    m_nIdUses = 0;
    m_ObjectIds.fill(0);
    return 1;
}

int CLocArpeggioTable::AddCandidate(int left, int top, int right, int bottom, int stave)
{
    const int n = m_nCount;
    const double width = right - left;
    m_dHorzTolerance = m_dHorzTolerance * n / (n + 1) + 2.0 * width / (n + 1);
    m_dVertTolerance = m_dHorzTolerance;
    for (int k = 0; k < n; ++k) {
        LRect& stored = m_Rects[static_cast<std::size_t>(k)];
        const bool aligned = std::abs(stored.left - left) < m_dHorzTolerance;
        if (aligned && std::abs(stored.top - bottom) < m_dVertTolerance) {
            stored.top = top;
            ComputeStaveSpan(stave, k);
            return 1;
        }
        if (aligned && std::abs(stored.bottom - top) < m_dVertTolerance) {
            stored.bottom = bottom;
            ComputeStaveSpan(stave, k);
            return 1;
        }
    }
    if (n >= kMaxArpeggios)
        return 0;
    m_Rects[static_cast<std::size_t>(n)] = {left, top, right, bottom};
    ComputeStaveSpan(stave, n);
    m_Used[static_cast<std::size_t>(n)] = 0;
    ++m_nCount;
    return 1;
}

void CLocArpeggioTable::ComputeStaveSpan(int stave, int k)
{
    const LRect& rect = m_Rects[static_cast<std::size_t>(k)];
    const int staves = m_pLocalizer->CountStaves();
    // The lines of stave `s` at the stroke's left; false when the stave has
    // no staff record.
    const auto linesAt = [&](int s, StaffBreakpoint& lines) {
        const CLocStave* store = m_pLocalizer->AllocatedStave(s);
        if (store == nullptr || store->m_Params.m_pStaff == nullptr)
            return false;
        lines.x = rect.left;
        GetStaffLinesAt(lines, *store->m_Params.m_pStaff);
        return true;
    };
    StaffBreakpoint lines{};
    m_FirstStave[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(stave);
    if (stave > 0 && stave - 1 < staves && linesAt(stave - 1, lines) && lines.y[kStaffLineCount - 1] > rect.top)
        m_FirstStave[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(stave - 1);
    m_LastStave[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(stave);
    if (stave < staves - 1 && linesAt(stave + 1, lines) && lines.y[0] < rect.bottom)
        m_LastStave[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(stave + 1);
}
