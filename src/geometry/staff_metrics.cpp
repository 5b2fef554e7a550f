/*
 * Derives a staff row's measures once, in document units and zoomed, then converts and draws
 * against them. Init has to run first, as the other methods read the fields it fills. Vertical
 * distances go through ScaleY and the rounded zoomed height, horizontal ones straight through the
 * ratio. The drawing methods add the zoomed origin, so callers pass coordinates relative to the
 * row.
 */
#include "staff_metrics.h"

#include "geometry/scale_ratio.h"

#include <algorithm>
#include <cstdint>

void CStaffMetrics::Clear()
{
    *this = CStaffMetrics{};
}

void CStaffMetrics::Init(const StaffRow& row, const CScaleRatio* ratio)
{
    m_nLines = row.m_nLines;
    // At least 1, because the space and position formulas divide by it.
    m_nSpaces = std::max(m_nLines - 1, 1);
    m_bActive = row.m_bActive ? 1 : 0;
    if (row.m_bEntryFlag.has_value())
        m_bEntryFlag = *row.m_bEntryFlag ? 1 : 0;

    m_nOrgX = m_nZoomOrgX = row.m_rcStave.left;
    m_nOrgY = m_nZoomOrgY = row.m_rcStave.top;
    m_nWidth = m_nZoomWidth = row.m_rcStave.Width();
    m_nHeight = m_nZoomHeight = row.m_rcStave.Height();
    m_nSpace = m_nZoomSpace = (m_nHeight + m_nSpaces / 2) / m_nSpaces;
    m_nTypeSpace = m_nZoomTypeSpace = row.m_nFixedSpace != 0 ? row.m_nFixedSpace : m_nSpace;
    // A fixed space stands in for the real height here: 8 over 4 spaces gives (32 + 16) / 32 = 1.
    const int unitBase = row.m_nFixedSpace != 0 ? row.m_nFixedSpace * m_nSpaces : m_nHeight;
    m_nUnit = m_nZoomUnit = (unitBase + 16) / 32;

    // Only the pointer is kept, so the ratio must outlive its use here; if its values change, Init
    // has to run again to refresh the zoomed fields.
    m_pRatio = ratio;
    if (!HasZoom())
        return;
    const SPoint origin = ratio->ScalePoint(m_nOrgX, m_nOrgY);
    m_nZoomOrgX = origin.x;
    m_nZoomOrgY = origin.y;
    m_nZoomSpace = ratio->Scale(m_nSpace);
    m_nZoomWidth = ratio->Scale(m_nWidth);
    // Built from the rounded space so that lines stay evenly apart: at 1:2, a height of 30 over 4
    // spaces has space 8, zoomed space 4 and zoomed height 16, not 15.
    m_nZoomHeight = m_nSpaces * m_nZoomSpace;
    m_nZoomUnit = std::max(ratio->Scale(m_nUnit), 1);
    m_nZoomTypeSpace = ratio->Scale(m_nTypeSpace);
}

bool CStaffMetrics::HasZoom() const
{
    return m_pRatio != nullptr && !m_pRatio->IsIdentity();
}

int CStaffMetrics::PositionY(int code, bool scaled) const
{
    const std::int64_t height = scaled ? m_nZoomHeight : m_nHeight;
    // With 4 spaces and height 32, code 135 gives (32 + 4) / 8 = 4 and code 128 gives 32.
    return static_cast<int>(((136 - code) * height + m_nSpaces) / (2 * m_nSpaces));
}

int CStaffMetrics::ScaleY(int v) const
{
    if (m_nHeight == 0)
        return v;
    return static_cast<int>((static_cast<std::int64_t>(v) * m_nZoomHeight + m_nHeight / 2) /
                            m_nHeight);
}

int CStaffMetrics::UnscaleY(int y) const
{
    if (m_nZoomSpace == 0)
        return m_nOrgY;
    return m_nOrgY + static_cast<int>(static_cast<std::int64_t>(y - m_nZoomOrgY) * m_nHeight /
                                      (4 * static_cast<std::int64_t>(m_nZoomSpace)));
}

SPoint CStaffMetrics::ScalePoint(int x, int y) const
{
    return {m_pRatio != nullptr ? m_pRatio->Scale(x) : x, ScaleY(y)};
}

SPoint CStaffMetrics::ScalePackedPoint(int packed) const
{
    const auto bits = static_cast<std::uint32_t>(packed);
    // The 16-bit casts restore the signs: 0xFFFF0003 is x 3, y -1.
    return ScalePoint(static_cast<std::int16_t>(bits & 0xFFFF), static_cast<std::int16_t>(bits >> 16));
}

void CStaffMetrics::ScaleRect(LRect& rect) const
{
    if (!HasZoom())
        return;
    rect.left = m_pRatio->Scale(rect.left);
    rect.right = m_pRatio->Scale(rect.right);
    rect.top = ScaleY(rect.top);
    rect.bottom = ScaleY(rect.bottom);
}

void CStaffMetrics::DrawLine(CDC& dc, int x1, int y1, int x2, int y2) const
{
    dc.MoveTo(x1 + m_nZoomOrgX, y1 + m_nZoomOrgY);
    dc.LineTo(x2 + m_nZoomOrgX, y2 + m_nZoomOrgY);
}

void CStaffMetrics::LineTo(CDC& dc, int x, int y) const
{
    dc.LineTo(x + m_nZoomOrgX, y + m_nZoomOrgY);
}

void CStaffMetrics::FillRect(CDC& dc, const LRect& rect, COLORREF colour) const
{
    LRect moved = rect;
    moved.Offset(m_nZoomOrgX, m_nZoomOrgY);
    // A rectangle in a solid brush outlined by a pen of the same colour
    // inside it is the area filled: filled at once, without stroking the
    // outline over it, and with the device's pen and brush left alone.
    dc.FillSolidRect(moved, colour);
}
