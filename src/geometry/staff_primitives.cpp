/*
 * Computes and draws ledger lines and the frame overlay. PointerLedgerLines only returns
 * rectangles, with the zoomed origin already in them, for DrawPointerLedgerLines to put on the
 * device, whereas DrawLedgerLine leaves the origin to CStaffMetrics::FillRect. The frame switch is
 * a single flag, not kept per view or DC, and DrawObjectFrame draws nothing while it is off.
 */
#include "staff_primitives.h"

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"

namespace
{

bool g_bShowObjectFrames = false;

} // namespace

void DrawLedgerLine(CDC& dc, const CStaffMetrics& metrics, const LRect& span, int code,
                    COLORREF colour, int dx, int dy)
{
    // The shift rounds down: codes 126 and 125 both give 5 spaces, 138 gives -1 and 139 gives -2.
    const int top = ((136 - code) >> 1) * metrics.m_nZoomSpace;
    const LRect line{span.left - metrics.m_nZoomSpace / 2, top,
                     span.right + metrics.m_nZoomSpace / 2, top + metrics.m_nZoomUnit};
    LRect moved = line;
    moved.Offset(dx, dy);
    metrics.FillRect(dc, moved, colour);
}

std::vector<LRect> PointerLedgerLines(const CStaffMetrics& m, SPoint pointer, int dx, int dy)
{
    std::vector<LRect> lines;
    // A row of no space would never leave its loops.
    if (m.m_bEntryFlag != 0 || m.m_nZoomSpace <= 0)
        return lines;
    const SPoint point = m.m_pRatio != nullptr
                             ? SPoint{m.m_pRatio->Scale(pointer.x), m.m_pRatio->Scale(pointer.y)}
                             : pointer;
    const int margin = m.m_nZoomHeight + m.m_nZoomSpace;
    if (point.x <= m.m_nZoomOrgX || point.x >= m.m_nZoomOrgX + m.m_nZoomWidth)
        return lines;
    if (point.y <= m.m_nZoomOrgY - margin || point.y >= m.m_nZoomOrgY + m.m_nZoomHeight + margin)
        return lines;
    LRect line{point.x - m.m_nZoomSpace + dx, m.m_nZoomOrgY + dy, point.x + m.m_nZoomSpace + dx,
               m.m_nZoomOrgY + m.m_nZoomUnit + dy};
    if (point.y < m.m_nZoomOrgY) {
        // Climbs from one space above the top line, with dy left out of the test as it only moves
        // the result. For origin 100, space 8 and pointer y 85, lines at 92 and 84 are kept; 76
        // ends the loop, not being greater than 77.
        for (line.Offset(0, -m.m_nZoomSpace); line.top - dy > point.y - m.m_nZoomSpace;
             line.Offset(0, -m.m_nZoomSpace))
            lines.push_back(line);
        return lines;
    }
    // Starts one space below the bottom line: with five lines, space 8 and origin 100 that is 140,
    // which needs a pointer y greater than 132, so a pointer inside the staff gets none.
    for (line.Offset(0, m.m_nLines * m.m_nZoomSpace); line.top - dy < point.y + m.m_nZoomSpace;
         line.Offset(0, m.m_nZoomSpace))
        lines.push_back(line);
    return lines;
}

void DrawPointerLedgerLines(CDC& dc, const std::vector<LRect>& lines)
{
    for (const LRect& line : lines)
        dc.PatBlt(line, DSTINVERT);
}

void ShowObjectFrames(bool show)
{
    g_bShowObjectFrames = show;
}

bool ObjectFramesShown()
{
    return g_bShowObjectFrames;
}

void DrawObjectFrame(CDC& dc, const LRect& rect, int anchor)
{
    if (!g_bShowObjectFrames)
        return;
    const CBrush blue{RGB(0, 0, 255)};
    {
        const CSelectObject<CBrush> selectBrush(dc, &blue);
        // PATINVERT XORs the area with the brush, so white turns yellow.
        dc.PatBlt(rect, PATINVERT);
    }
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
    if (anchor == 0)
        return;
    // Declared before its selection, so that the old pen is back in the DC before this one is
    // destroyed.
    const CPen dotted{PS_DOT, 0, RGB(255, 0, 0)};
    const CSelectObject<CPen> selectPen(dc, &dotted);
    dc.MoveTo(rect.left + anchor, rect.top);
    dc.LineTo(rect.left + anchor, rect.bottom);
}
