#include "view/page_view.h"

#include "platform/heap_pages.h"
#include "view/controller_paint.h"
#include "view/go_to.h"
#include "view/measure_target.h"
#include "view/page_renderer.h"
#include "view/rect_fill.h"
#include "view/score_renderer.h"
#include "view/zoom_table.h"
#include "store/score_access.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <limits>

namespace
{

// Far enough to reach the bottom of any page: the model stops at the end.
constexpr int kFarEnd = std::numeric_limits<int>::max() / 4;
// How far a record's ink may reach past its box, in page units (a treble
// clef's tail and curl, a slur's arc): a staff's height at the common size.
constexpr int kInkReachUnits = 100;
// A paint through the memory surface goes a slice of rows at a time, each
// slice of nearly a huge page's bytes and not more (its pixels are 32-bit),
// so that the surface is mapped in one huge page
// (platform::NewSurfaceImage): a row more began a second, which the system
// found and cleared whole for the few bytes it held. The slice stays in the
// processor's cache while it is filled, drawn and copied out: a surface as
// large as a full-page window was faulted in and cleared, then went to
// memory and back for each of the three. Larger slices would draw fewer
// records twice (those whose ink crosses from one slice into the next) but
// leave the cache.
constexpr int kSurfaceSliceBytes = static_cast<int>(platform::kHugePageBytes);
constexpr int kSurfacePixelBytes = 4;

// "Print in Black" is for paper: the screen shows the colours while a page
// is drawn, and the option is back afterwards.
class CScreenColours
{
public:
    explicit CScreenColours(CScoreRenderer& staves)
        : m_Options(staves.m_Options.m_wOptions), m_wSaved(m_Options)
    {
        m_Options = static_cast<std::uint16_t>(m_Options & ~kViewPrintInBlack);
    }
    ~CScreenColours() { m_Options = m_wSaved; }
    CScreenColours(const CScreenColours&) = delete;
    CScreenColours& operator=(const CScreenColours&) = delete;

private:
    std::uint16_t& m_Options;
    std::uint16_t m_wSaved;
};

// A page's frame in true scrolling: a one-pixel line of the default pen
// round the page and, for a frame wider than one, black shadows right and
// below.
void drawFrame(CDC& dc, int width, int height, int frame)
{
    if (frame <= 0)
        return;
    dc.MoveTo(0, 0);
    dc.LineTo(width, 0);
    dc.LineTo(width, height);
    dc.LineTo(0, height);
    dc.LineTo(0, 0);
    if (frame <= 1)
        return;
    dc.FillSolidRect({width + 1, frame, width + frame, frame + height}, RGB(0, 0, 0));
    dc.FillSolidRect({frame, height + 1, frame + width, height + frame}, RGB(0, 0, 0));
}

} // namespace

using namespace view_paint;

int& LastZoomIndex()
{
    static int index = kDefaultZoomIndex;
    return index;
}

CPageView::CPageView(CScore& score, CPageRenderer& pages, CScoreRenderer& staves)
    : m_Score(score), m_Pages(pages), m_Staves(staves), m_nZoomIndex(ClampZoomIndex(LastZoomIndex())),
      m_ratio(ZoomRatio(m_nZoomIndex))
{
}

CPageView::~CPageView() = default;

LSize CPageView::pageSize(int cursor) const
{
    const PageFormat* format = GetEffectivePageFormat(m_Score.GetContext(), cursor);
    if (format == nullptr)
        return {};
    return {format->Width(), format->Height()};
}

LSize CPageView::stripSize() const
{
    CCursorGuard guard(&m_Score, m_nCursor, false);
    LSize strip;
    int largest = 0;
    for (int part = 0; m_Score.SelectScorePart(m_nCursor, part); ++part) {
        for (int page = 0; m_Score.SelectPage(m_nCursor, page); ++page) {
            const LSize size = pageSize(m_nCursor);
            if (vertical()) {
                strip.cy += size.cy + m_nPageGap;
                largest = std::max(largest, size.cx);
            } else {
                strip.cx += size.cx + m_nPageGap;
                largest = std::max(largest, size.cy);
            }
        }
    }
    const int margin = m_ratio.Unscale(m_nStripMargin);
    if (vertical())
        strip.cx = largest + margin;
    else
        strip.cy = largest + margin;
    strip.cx = std::max(strip.cx, m_ratio.Unscale(m_Client.cx));
    strip.cy = std::max(strip.cy, m_ratio.Unscale(m_Client.cy));
    return strip;
}

void CPageView::Layout(LSize client, const SPoint* centre)
{
    m_Client = client;
    m_aLedgerLines.clear();
    m_lastPlayedPage = PlayedPage{};
    m_Score.SelectScorePart(m_nCursor, std::max(m_Score.GetScorePartIndex(0), 0));
    m_Score.SelectPage(m_nCursor, std::max(m_Score.GetPageIndex(0), 0));
    const LSize page = pageSize(m_nCursor);
    m_sizeDoc = m_nTrueScroll == kTrueScrollOff || page.cx <= 0 ? page : stripSize();
    const LSize oldSize = m_Scroll.ScaledSize();
    const SPoint oldPos = m_Scroll.PixelPos();
    m_Scroll.SetExtent({m_ratio.Scale(m_sizeDoc.cx), m_ratio.Scale(m_sizeDoc.cy)}, client);
    const SPoint middle =
        centre != nullptr ? *centre : SPoint{oldPos.x + client.cx / 2, oldPos.y + client.cy / 2};
    m_Scroll.Recentre(middle, oldSize);
    if (m_bImagePane)
        loadImages();
}

void CPageView::Resize(LSize client)
{
    m_Client = client;
    m_lastPlayedPage = PlayedPage{};
    if (m_nTrueScroll != kTrueScrollOff && m_sizeDoc.cx > 0)
        m_sizeDoc = stripSize();
    m_Scroll.SetExtent({m_ratio.Scale(m_sizeDoc.cx), m_ratio.Scale(m_sizeDoc.cy)}, client);
}

bool CPageView::SetZoom(int index, const SPoint* point)
{
    const int clamped = ClampZoomIndex(index);
    if (clamped == m_nZoomIndex)
        return false;
    m_nZoomIndex = clamped;
    LastZoomIndex() = clamped;
    m_ratio = ZoomRatio(clamped);
    m_Images.Reset();
    const SPoint corner{0, 0};
    Layout(m_Client, point != nullptr ? point : &corner);
    return true;
}

void CPageView::SetTrueScroll(int mode)
{
    if (mode == m_nTrueScroll)
        return;
    m_nTrueScroll = mode;
    m_Images.Reset();
    Layout(m_Client);
    ScrollToPage(m_nCursor, 0, 0);
}

bool CPageView::IsFirstPage() const
{
    return m_Score.GetScorePartIndex(m_nCursor) <= 0 && m_Score.GetPageIndex(m_nCursor) <= 0;
}

bool CPageView::IsLastPage() const
{
    return m_Score.GetScorePartIndex(m_nCursor) >= m_Score.GetScorePartCount() - 1 &&
           m_Score.GetPageIndex(m_nCursor) >= m_Score.GetPageCount(m_nCursor) - 1;
}

// Moves cursor 0 one page on (step 1) or back (step -1), across score parts.
bool CPageView::selectNeighbourPage(int step)
{
    const int part = m_Score.GetScorePartIndex(0);
    const int page = m_Score.GetPageIndex(0);
    if (page + step >= 0 && m_Score.SelectPage(0, page + step))
        return true;
    if (!m_Score.SelectScorePart(0, part + step))
        return false;
    return m_Score.SelectPage(0, step > 0 ? 0 : m_Score.GetPageCount(0) - 1) != 0;
}

bool CPageView::NextPage()
{
    if (IsLastPage() || !selectNeighbourPage(1))
        return false;
    m_Score.SelectSystem(0, 0);
    m_Score.SelectStave(0, 0);
    Layout(m_Client);
    ScrollToPage(0, 0, 0);
    return true;
}

bool CPageView::PreviousPage(bool showTop)
{
    if (IsFirstPage() || !selectNeighbourPage(-1))
        return false;
    m_Score.SelectSystem(0, std::max(m_Score.GetSystemCount(0) - 1, 0));
    m_Score.SelectStave(0, std::max(m_Score.GetStaveCount(0) - 1, 0));
    Layout(m_Client);
    if (m_nTrueScroll != kTrueScrollOff || showTop)
        ScrollToPage(0, 0, 0);
    else
        m_Scroll.ScrollToPixel(0, kFarEnd);
    return true;
}

bool CPageView::GoTo(int kind, int number)
{
    const int part = m_Score.GetScorePartIndex(0);
    const int page = m_Score.GetPageIndex(0);
    bool found = false;
    if (kind == kGoToScorePart)
        found = m_Score.SelectScorePart(0, number - 1) != 0 && m_Score.SelectPage(0, 0) != 0;
    else if (kind == kGoToPage)
        found = number >= 1 && m_Score.SelectPage(0, number - 1) != 0;
    else if (kind == kGoToMeasure)
        return goToMeasure(number);
    if (!found) {
        m_Score.SelectScorePart(0, part);
        m_Score.SelectPage(0, page);
        return false;
    }
    m_Score.SelectSystem(0, 0);
    m_Score.SelectStave(0, 0);
    Layout(m_Client);
    ScrollToPage(0, 0, 0);
    return true;
}

bool CPageView::goToMeasure(int number)
{
    const std::optional<MeasureTarget> target = FindMeasureTarget(m_Score, 0, number);
    if (!target || m_Score.SelectPage(0, target->m_nPage) == 0)
        return false;
    m_Score.SelectSystem(0, target->m_nSystem);
    m_Score.SelectStave(0, 0);
    Layout(m_Client);
    ScrollToPage(0, m_ratio.Scale(target->m_ptTarget.x), m_ratio.Scale(target->m_ptTarget.y));
    return true;
}

bool CPageView::ScrollToPage(int cursor, int x, int y)
{
    if (m_nTrueScroll == kTrueScrollOff)
        return m_Scroll.ScrollToPixel(x, y);
    const int part = m_Score.GetScorePartIndex(cursor);
    const int page = m_Score.GetPageIndex(cursor);
    CCursorGuard guard(&m_Score, m_nCursor, false);
    PageBand band;
    bool found = FirstPageBand(0, 0, band);
    while (found && (m_Score.GetScorePartIndex(m_nCursor) != part ||
                     m_Score.GetPageIndex(m_nCursor) != page))
        found = NextPageBand(band);
    if (!found)
        return false;
    const int half = m_ratio.Scale(m_nPageGap / 2);
    if (vertical())
        return m_Scroll.ScrollToPixel(x + band.crossOffset, y + band.start + half);
    return m_Scroll.ScrollToPixel(x + band.start + half, y + band.crossOffset);
}

void CPageView::computeBand(PageBand& band) const
{
    const LSize page = pageSize(m_nCursor);
    const LSize extent = m_Scroll.ScaledSize();
    const int along = vertical() ? page.cy : page.cx;
    const int across = vertical() ? page.cx : page.cy;
    const int extentAcross = vertical() ? extent.cx : extent.cy;
    band.crossSize = m_ratio.Scale(across);
    band.crossOffset = std::max((extentAcross - band.crossSize) / 2 - m_nFrameWidth, 0);
    band.length = m_ratio.Scale(along + m_nPageGap);
}

bool CPageView::FirstPageBand(int x, int y, PageBand& band)
{
    if (!m_Score.SelectScorePart(m_nCursor, 0) || !m_Score.SelectPage(m_nCursor, 0))
        return false;
    band = PageBand{};
    computeBand(band);
    const int coordinate = vertical() ? y : x;
    while (band.start + band.length <= coordinate) {
        if (!NextPageBand(band))
            return false;
    }
    return true;
}

bool CPageView::NextPageBand(PageBand& band)
{
    const int page = m_Score.GetPageIndex(m_nCursor);
    if (!m_Score.SelectPage(m_nCursor, page + 1)) {
        const int part = m_Score.GetScorePartIndex(m_nCursor);
        if (!m_Score.SelectScorePart(m_nCursor, part + 1) || !m_Score.SelectPage(m_nCursor, 0)) {
            m_Score.SelectScorePart(m_nCursor, part);
            m_Score.SelectPage(m_nCursor, page);
            return false;
        }
    }
    band.start += band.length;
    computeBand(band);
    return true;
}

CDC* CPageView::GetMemoryDC(const CDC& reference, int width, int height)
{
    // A surface at least as large serves: a paint fills and draws what it
    // copies out. Making one at every new size cleared tens of megabytes
    // for a window grown or shrunk by a pixel.
    if (m_pMemoryDC != nullptr && m_sizeMemory.cx >= width && m_sizeMemory.cy >= height)
        return m_pMemoryDC.get();
    m_pMemoryDC = reference.CreateCompatibleDC(width, height);
    m_sizeMemory = m_pMemoryDC != nullptr ? LSize{width, height} : LSize{};
    return m_pMemoryDC.get();
}

void CPageView::drawPage(CDC& dc, const CScaleRatio& ratio, int option)
{
    CScreenColours colours(m_Staves);
    // A record that lies beyond its page (a note far below its staff, say)
    // leaves the workspace and the neighbouring pages as they were painted.
    const LSize size = pageSize(m_nCursor);
    const CClipScope page(dc, {0, 0, ratio.Scale(size.cx), ratio.Scale(size.cy)});
    // The records are chosen by their boxes against the clip: those whose
    // ink reaches into it from outside are drawn too. Every screen paint is
    // such a window on the page, cut by the client's edges, a repainted
    // strip's or the Zoom Window's, straight or through the memory surface:
    // each then shows what a whole paint shows there.
    const CInkReachScope reach(dc, ratio.Scale(kInkReachUnits));
    m_Pages.DrawPage(m_nCursor, &dc, ratio, option);
}

// The initial tempo mark stands over the first staff of a score part's
// first page; other pages have none.
void CPageView::drawTempoMark(CDC& dc, int x, int y)
{
    CCursorGuard guard(&m_Score, m_nCursor, false);
    if (m_Score.GetPageIndex(m_nCursor) != 0 || !m_Score.SelectSystem(m_nCursor, 0) ||
        !m_Score.SelectStave(m_nCursor, 0))
        return;
    m_Pages.DrawTempoMark(m_nCursor, &dc, m_ratio, x, y);
}

void CPageView::Paint(CDC& dc, const LRect& update)
{
    if (isEmpty(update))
        return;
    if ((modes() & kModeBuildingDocument) != 0) {
        dc.FillSolidRect(update, kWorkspaceColour);
        return;
    }
    if (m_bImagePane) {
        paintImagePane(dc, update);
        drawOverlays(dc);
        return;
    }
    if (m_pControllers != nullptr)
        m_pControllers->BeginControllerPaint();
    if (m_nTrueScroll == kTrueScrollOff)
        paintOnePage(dc, update);
    else
        paintStrip(dc, update);
    drawOverlays(dc);
    if (m_pControllers != nullptr)
        m_pControllers->EndControllerPaint(dc);
}

// In the overlay modes the controllers learn where the page being drawn
// lies on the window.
void CPageView::controllerOffset(int x, int y)
{
    if (m_pControllers != nullptr && m_Staves.m_Options.ControllerOverlay())
        m_pControllers->SetDrawOffset(x, y);
}

void CPageView::paintOnePage(CDC& dc, const LRect& update)
{
    const SPoint pos = m_Scroll.PixelPos();
    const LSize size = pageSize(m_nCursor);
    const LRect page{-pos.x, -pos.y, m_ratio.Scale(size.cx) - pos.x, m_ratio.Scale(size.cy) - pos.y};
    const COLORREF background = m_Staves.m_Options.m_crPageBackground;
    if ((modes() & kModeTempoOnly) != 0) {
        // The window keeps what it shows: the mark goes over it, whichever
        // way the next paint goes, as in the strip modes. The memory surface
        // holds only the last slice it painted.
        *m_pModeFlags &= ~kModeTempoOnly;
        dc.SetViewportOrg(-pos.x, -pos.y);
        drawTempoMark(dc);
        dc.SetViewportOrg(0, 0);
        return;
    }
    const bool overlay = m_Staves.m_Options.ControllerOverlay();
    const bool direct = (m_nViewFlags & kViewFlagRedrawSurface) == 0 && m_Scroll.X().m_nUnit == 1 &&
                        m_Scroll.Y().m_nUnit == 1 && !overlay;
    if (direct) {
        fill(dc, intersect(update, page), background);
        fillAround(dc, update, page, kWorkspaceColour);
        dc.SetViewportOrg(-pos.x, -pos.y);
        dc.IntersectClipRect(offsetRect(update, pos.x, pos.y));
        drawPage(dc);
        dc.SetViewportOrg(0, 0);
        return;
    }
    // The controllers' windows are placed where the page drawing meets them:
    // in the overlay modes the whole client is drawn, so that none outside
    // the update is taken down.
    const LRect area = overlay ? LRect{0, 0, m_Client.cx, m_Client.cy} : update;
    controllerOffset(-pos.x, -pos.y);
    const bool painted =
        paintThroughSurface(dc, area, update, [&](CDC& surface, const LRect& slice) {
            fill(surface, intersect(slice, page), background);
            fillAround(surface, slice, page, kWorkspaceColour);
            surface.SetViewportOrg(-pos.x - slice.left, -pos.y - slice.top);
            drawPage(surface);
        });
    if (painted)
        m_nViewFlags &= ~kViewFlagRedrawSurface;
}

bool CPageView::paintThroughSurface(CDC& dc, const LRect& area, const LRect& shown,
                                    const std::function<void(CDC&, const LRect&)>& drawSlice)
{
    // The slices are as many rows as the surface's width gives, that of the
    // surface there is when it is wide enough: a window a little narrower
    // than before paints through the same surface.
    const int width = m_pMemoryDC != nullptr && m_sizeMemory.cx >= area.Width()
                          ? m_sizeMemory.cx
                          : std::max(area.Width(), 1);
    const int rowBytes = kSurfacePixelBytes * width;
    const int rows = std::max(kSurfaceSliceBytes / rowBytes, 1);
    CDC* surface =
        isEmpty(area) ? nullptr : GetMemoryDC(dc, area.Width(), std::min(rows, area.Height()));
    if (surface == nullptr) {
        dc.FillSolidRect(shown, kWorkspaceColour);
        return false;
    }
    for (int top = area.top; top < area.bottom; top += rows) {
        const LRect slice{area.left, top, area.right, std::min(top + rows, area.bottom)};
        surface->SetViewportOrg(-slice.left, -slice.top);
        surface->SelectClipRect(slice);
        drawSlice(*surface, slice);
        surface->SetViewportOrg(-slice.left, -slice.top);
        const LRect copied = intersect(slice, shown);
        if (!isEmpty(copied))
            dc.BitBlt(copied.left, copied.top, copied.Width(), copied.Height(), *surface,
                      copied.left, copied.top, SRCCOPY);
    }
    surface->SetViewportOrg(0, 0);
    return true;
}

void CPageView::paintStrip(CDC& dc, const LRect& update)
{
    const SPoint pos = m_Scroll.PixelPos();
    const int half = m_ratio.Scale(m_nPageGap / 2);
    CCursorGuard guard(&m_Score, m_nCursor, false);
    PageBand band;
    bool found = FirstPageBand(update.left + pos.x, update.top + pos.y, band);
    const auto pageOrigin = [&] {
        return vertical() ? SPoint{band.crossOffset - pos.x, band.start + half - pos.y}
                          : SPoint{band.start + half - pos.x, band.crossOffset - pos.y};
    };
    if ((modes() & kModeTempoOnly) != 0) {
        *m_pModeFlags &= ~kModeTempoOnly;
        if (!found || m_Score.GetScorePartIndex(m_nCursor) != 0)
            return;
        const SPoint origin = pageOrigin();
        drawTempoMark(dc, origin.x, origin.y);
        return;
    }
    if (!found) {
        dc.FillSolidRect(update, kWorkspaceColour);
        return;
    }
    const COLORREF background = m_Staves.m_Options.m_crPageBackground;
    paintThroughSurface(dc, update, update, [&](CDC& surface, const LRect& slice) {
        surface.FillSolidRect(slice, kWorkspaceColour);
        const LRect area = offsetRect(slice, pos.x, pos.y);
        const int end = vertical() ? area.bottom : area.right;
        for (bool more = FirstPageBand(area.left, area.top, band); more && band.start < end;
             more = NextPageBand(band)) {
            const LSize size = pageSize(m_nCursor);
            const int width = m_ratio.Scale(size.cx);
            const int height = m_ratio.Scale(size.cy);
            const SPoint origin = pageOrigin();
            surface.SetViewportOrg(origin.x - slice.left, origin.y - slice.top);
            controllerOffset(origin.x, origin.y);
            surface.FillSolidRect({0, 0, width, height}, background);
            drawPage(surface);
            drawFrame(surface, width, height, m_nFrameWidth);
        }
    });
}
