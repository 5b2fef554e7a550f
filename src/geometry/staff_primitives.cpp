#include "staff_primitives.h"

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"

namespace
{

bool g_bShowObjectFrames = false;
// The pointer of the last call to DrawPointerLedgerLines, scaled.
SPoint g_LastPointer{0, 0};

// Inverts the ledger lines a note at the scaled point (px, py) needs, when
// the point lies over the row or near it.
void invertLedgerLines(CDC& dc, const CStaffMetrics& m, SPoint point, int dx, int dy)
{
    const int margin = m.m_nZoomHeight + m.m_nZoomSpace;
    if (point.x <= m.m_nZoomOrgX || point.x >= m.m_nZoomOrgX + m.m_nZoomWidth)
        return;
    if (point.y <= m.m_nZoomOrgY - margin || point.y >= m.m_nZoomOrgY + m.m_nZoomHeight + margin)
        return;
    // A row of no space would never leave its loop.
    if (m.m_nZoomSpace <= 0)
        return;
    LRect line{point.x - m.m_nZoomSpace, m.m_nZoomOrgY, point.x + m.m_nZoomSpace,
               m.m_nZoomOrgY + m.m_nZoomUnit};
    auto invert = [&] {
        LRect moved = line;
        moved.Offset(dx, dy);
        dc.PatBlt(moved, DSTINVERT);
    };
    if (point.y < m.m_nZoomOrgY) {
        for (line.Offset(0, -m.m_nZoomSpace); line.top > point.y - m.m_nZoomSpace;
             line.Offset(0, -m.m_nZoomSpace))
            invert();
        return;
    }
    for (line.Offset(0, m.m_nLines * m.m_nZoomSpace); line.top < point.y + m.m_nZoomSpace;
         line.Offset(0, m.m_nZoomSpace))
        invert();
}

} // namespace

void DrawLedgerLine(CDC& dc, const CStaffMetrics& metrics, const LRect& span, int code,
                    COLORREF colour, int dx, int dy)
{
    const int top = ((136 - code) >> 1) * metrics.m_nZoomSpace;
    const LRect line{span.left - metrics.m_nZoomSpace / 2, top,
                     span.right + metrics.m_nZoomSpace / 2, top + metrics.m_nZoomUnit};
    LRect moved = line;
    moved.Offset(dx, dy);
    metrics.FillRect(dc, moved, colour);
}

int DrawPointerLedgerLines(CDC* dc, const SPoint* pointer, const CStaffMetrics* metrics, int dx,
                           int dy)
{
    if (dc == nullptr || pointer == nullptr || metrics == nullptr) {
        g_LastPointer = {0, 0};
        return 0;
    }
    if (metrics->m_bEntryFlag != 0)
        return 1;
    const SPoint scaled = metrics->m_pRatio != nullptr
                              ? SPoint{metrics->m_pRatio->Scale(pointer->x),
                                       metrics->m_pRatio->Scale(pointer->y)}
                              : *pointer;
    invertLedgerLines(*dc, *metrics, g_LastPointer, dx, dy);
    invertLedgerLines(*dc, *metrics, scaled, dx, dy);
    g_LastPointer = scaled;
    return 1;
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
        dc.PatBlt(rect, PATINVERT);
    }
    dc.MoveTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
    if (anchor == 0)
        return;
    const CPen dotted{PS_DOT, 0, RGB(255, 0, 0)};
    const CSelectObject<CPen> selectPen(dc, &dotted);
    dc.MoveTo(rect.left + anchor, rect.top);
    dc.LineTo(rect.left + anchor, rect.bottom);
}
