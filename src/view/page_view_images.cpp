// The image pane of the score view, the marks drawn over a finished page
// (tracker, rubber band, the ledger lines under a note tool, hint box) and
// the Zoom Window's region of the page.

#include "view/page_view.h"

#include "geometry/staff_primitives.h"
#include "view/page_images.h"
#include "view/rect_fill.h"
#include "view/score_renderer.h"
#include "view/zoom_table.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace view_paint;

namespace
{

// The hint box and its pen: 2 pixels of black.
constexpr int kHintBoxPen = 2;

void frameRect(CDC& dc, const LRect& rect, const CPen& pen)
{
    const CPen* oldPen = dc.SelectObject(&pen);
    const CBrush hollow{RGB(255, 255, 255), true};
    const CBrush* oldBrush = dc.SelectObject(&hollow);
    dc.Rectangle(rect);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The drag frame of a live selection: bands this many pixels wide.
constexpr int kDragFrameWidth = 4;

// The outline of `rect`, `width` pixels inside its edges, inverted on the
// page below, so that it shows on black and white alike.
void invertFrame(CDC& dc, const LRect& rect, int width)
{
    const int w = std::min({width, std::max(rect.Width() / 2, 1), std::max(rect.Height() / 2, 1)});
    dc.PatBlt({rect.left, rect.top, rect.right, rect.top + w}, DSTINVERT);
    dc.PatBlt({rect.left, rect.bottom - w, rect.right, rect.bottom}, DSTINVERT);
    dc.PatBlt({rect.left, rect.top + w, rect.left + w, rect.bottom - w}, DSTINVERT);
    dc.PatBlt({rect.right - w, rect.top + w, rect.right, rect.bottom - w}, DSTINVERT);
}

// (value x percent + 50) / 100 in 64 bits, as the zoomed region's corner
// is found.
int mulDiv(int value, int percent)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * percent;
    return static_cast<int>((product + (product >= 0 ? 50 : -50)) / 100);
}

// Draws the part of `image` that lies in `area` (scaled pixels) with the
// image's top-left at `origin`; outside the image the workspace shows.
void drawImagePart(CDC& dc, CImage& image, const LRect& area, SPoint origin, SPoint pos)
{
    LRect shown;
    image.GetDisplayRect(&shown);
    const LRect placed = offsetRect(shown, origin.x, origin.y);
    const LRect visible = intersect(area, placed);
    if (isEmpty(visible))
        return;
    const std::unique_ptr<CDC> surface = dc.CreateCompatibleDC(visible.Width(), visible.Height());
    if (surface == nullptr)
        return;
    surface->SetViewportOrg(origin.x - visible.left, origin.y - visible.top);
    image.Draw(*surface, -1, false);
    // The copy reads the surface from its first pixel: its origin goes back,
    // or a pane scrolled by `pos` showed the part of the page beyond it,
    // pushed down (or right) by as much, over the workspace.
    surface->SetViewportOrg(0, 0);
    dc.BitBlt(visible.left - pos.x, visible.top - pos.y, visible.Width(), visible.Height(), *surface,
              0, 0, SRCCOPY);
}

} // namespace

bool CPageView::PageHasImage()
{
    return m_pPageImages != nullptr && m_pPageImages->FindPageImageFile(m_nCursor);
}

void CPageView::loadImages()
{
    if (PageHasImage())
        m_nViewFlags |= kViewFlagHasImages;
    else
        m_nViewFlags &= ~kViewFlagHasImages;
    if (m_nTrueScroll != kTrueScrollOff || (m_nViewFlags & kViewFlagHasImages) == 0)
        return;
    m_Images.LoadFirst(*m_pPageImages, m_nCursor, m_Score.GetScorePartIndex(m_nCursor),
                       m_Score.GetPageIndex(m_nCursor), g_zoomTable[static_cast<std::size_t>(m_nZoomIndex)]);
}

void CPageView::paintImagePane(CDC& dc, const LRect& update)
{
    // The workspace first: it stays wherever no image is drawn over it — a
    // page without an image file, and a page whose image did not load.
    dc.FillSolidRect(update, kWorkspaceColour);
    if (m_pPageImages == nullptr || !PageHasImage())
        return;
    if (m_nTrueScroll == kTrueScrollOff) {
        CImage& image = m_Images.Image(0);
        if (image.GetBits() == nullptr)
            return;
        const SPoint pos = m_Scroll.PixelPos();
        drawImagePart(dc, image, offsetRect(update, pos.x, pos.y), {0, 0}, pos);
        return;
    }
    paintImageStrip(dc, update);
}

void CPageView::paintImageStrip(CDC& dc, const LRect& update)
{
    const SPoint pos = m_Scroll.PixelPos();
    const LRect area = offsetRect(update, pos.x, pos.y);
    const int half = m_ratio.Scale(m_nPageGap / 2);
    const int percent = g_zoomTable[static_cast<std::size_t>(m_nZoomIndex)];
    const bool load = (m_nViewFlags & kViewFlagHasImages) != 0;
    CCursorGuard guard(&m_Score, m_nCursor, false);
    PageBand band;
    bool found = FirstPageBand(area.left, area.top, band);
    const int end = vertical() ? area.bottom : area.right;
    while (found && band.start < end) {
        if (m_pPageImages->FindPageImageFile(m_nCursor)) {
            const int slot = m_Images.SlotFor(*m_pPageImages, m_nCursor,
                                              m_Score.GetScorePartIndex(m_nCursor),
                                              m_Score.GetPageIndex(m_nCursor), percent, load);
            CImage& image = m_Images.Image(slot);
            const SPoint origin = vertical() ? SPoint{band.crossOffset, band.start + half}
                                             : SPoint{band.start + half, band.crossOffset};
            if (image.GetBits() != nullptr)
                drawImagePart(dc, image, area, origin, pos);
        }
        found = NextPageBand(band);
    }
}

void CPageView::drawOverlays(CDC& dc)
{
    const SPoint pos = m_Scroll.PixelPos();
    dc.SetViewportOrg(-pos.x, -pos.y);
    if (m_bShowTracker && !isEmpty(m_rcTracker) && !m_bImagePane)
        frameRect(dc, m_rcTracker, CPen{PS_DOT, 0, RGB(0, 0, 0)});
    if (!m_bImagePane && !isEmpty(m_rcRubberBand))
        invertFrame(dc, m_rcRubberBand, 1);
    if (!m_bImagePane && !isEmpty(m_rcDragFrame))
        invertFrame(dc, m_rcDragFrame, kDragFrameWidth);
    if (!m_bImagePane)
        DrawPointerLedgerLines(dc, m_aLedgerLines);
    if (m_bImagePane && !isEmpty(m_rcHintBox))
        frameRect(dc, m_rcHintBox, CPen{PS_SOLID, kHintBoxPen, RGB(0, 0, 0)});
    dc.SetViewportOrg(0, 0);
}

bool CPageView::ZoomPaint(CDC& dc, LSize client, SPoint pagePoint, int magnification)
{
    if (m_bImagePane || m_nTrueScroll != kTrueScrollOff || (m_Staves.m_Options.m_bControllers & 0x0F) != 0)
        return false;
    const int percent = g_zoomTable[static_cast<std::size_t>(m_nZoomIndex)] * magnification;
    const SPoint corner{mulDiv(pagePoint.x, percent) - (client.cx >> 1),
                        mulDiv(pagePoint.y, percent) - (client.cy >> 1)};
    const CScaleRatio ratio{std::max(percent, 1), 100};
    const LSize size = pageSize(m_nCursor);
    const LRect page{0, 0, ratio.Scale(size.cx), ratio.Scale(size.cy)};
    const LRect region{corner.x, corner.y, corner.x + client.cx, corner.y + client.cy};
    dc.SetViewportOrg(-corner.x, -corner.y);
    fill(dc, intersect(region, page), m_Staves.m_Options.m_crPageBackground);
    fillAround(dc, region, page, kWorkspaceColour);
    drawPage(dc, ratio, 0);
    dc.SetViewportOrg(0, 0);
    return true;
}
