/*
 * Turns glyph numbers into sizes and drawing calls for one staff row. Table sizes need only the
 * row's metrics, while measured boxes and origins pass through MeasureGlyph, which fills a single
 * cache shared by all painters. The origin and extent getters read that cache right after a
 * successful measurement, and drawing uses them to place the pen. Metrics must be attached first,
 * or sizes are 0 and nothing is drawn.
 */
#include "glyph_painter.h"

#include "geometry/glyph_tables.h"
#include "geometry/staff_metrics.h"

#include <cstdint>

namespace
{

// The last measurement: glyph 0 at height 0 of font 0 means none.
struct GlyphCache {
    int m_nGlyph = 0;
    int m_nZoomHeight = 0;
    std::uint64_t m_nFont = 0;
    LSize m_Box;
    SPoint m_Origin{0, 0};
};

GlyphCache g_GlyphCache;

std::uint64_t selectedFont(const CDC& dc)
{
    // Serial 0 stands for no font, and MeasureGlyph never accepts it as a cache hit.
    const CFont* font = dc.GetCurrentFont();
    return font != nullptr ? font->Serial() : 0;
}

} // namespace

CGlyphPainter& CGlyphPainter::Attach(const CStaffMetrics* metrics)
{
    // Only the pointer is kept, so the metrics must outlive their use by this painter.
    m_pMetrics = metrics;
    return *this;
}

int CGlyphPainter::GlyphWidth(int glyph, bool scaled) const
{
    if (m_pMetrics == nullptr)
        return 0;
    return PercentOfHeight(GlyphWidthPercent(glyph),
                           scaled ? m_pMetrics->m_nZoomHeight : m_pMetrics->m_nHeight);
}

int CGlyphPainter::GlyphHeight(int glyph, bool scaled) const
{
    if (m_pMetrics == nullptr)
        return 0;
    return PercentOfHeight(GlyphHeightPercent(glyph),
                           scaled ? m_pMetrics->m_nZoomHeight : m_pMetrics->m_nHeight);
}

LSize CGlyphPainter::GlyphSize(int glyph) const
{
    return {GlyphWidth(glyph, false), GlyphHeight(glyph, false)};
}

bool CGlyphPainter::MeasureGlyph(CDC& dc, int glyph)
{
    if (m_pMetrics == nullptr || (!IsMusicGlyph(glyph) && !IsTextItem(glyph))) {
        g_GlyphCache = GlyphCache{};
        return false;
    }
    const std::uint64_t font = selectedFont(dc);
    if (g_GlyphCache.m_nGlyph == glyph && g_GlyphCache.m_nZoomHeight == m_pMetrics->m_nZoomHeight &&
        g_GlyphCache.m_nFont == font && font != 0)
        return true;

    // Built in a local and stored only when complete, so the cache never holds a half-filled
    // measurement.
    GlyphCache measured;
    if (IsTextItem(glyph)) {
        measured.m_Box = dc.GetTextExtent(g_TextItems[glyph - kFirstTextItem]);
    } else {
        platform::GlyphMetrics metrics;
        if (!dc.GetGlyphMetrics(g_GlyphChars[glyph], metrics)) {
            g_GlyphCache = GlyphCache{};
            return false;
        }
        measured.m_Box = {metrics.m_nBlackBoxX, metrics.m_nBlackBoxY};
        measured.m_Origin = {metrics.m_nOriginX, metrics.m_nOriginY};
    }
    measured.m_nGlyph = glyph;
    measured.m_nZoomHeight = m_pMetrics->m_nZoomHeight;
    measured.m_nFont = font;
    g_GlyphCache = measured;
    return true;
}

SPoint CGlyphPainter::GetGlyphOrigin(CDC& dc, int glyph)
{
    return MeasureGlyph(dc, glyph) ? g_GlyphCache.m_Origin : SPoint{0, 0};
}

LSize CGlyphPainter::GetGlyphExtent(CDC& dc, int glyph)
{
    return MeasureGlyph(dc, glyph) ? g_GlyphCache.m_Box : LSize{};
}

int CGlyphPainter::GetGlyphExtentX(CDC& dc, int glyph)
{
    return GetGlyphExtent(dc, glyph).cx;
}

int CGlyphPainter::GetGlyphExtentY(CDC& dc, int glyph)
{
    return GetGlyphExtent(dc, glyph).cy;
}

bool CGlyphPainter::DrawGlyph(CDC& dc, int x, int y, int glyph, const LRect* clip)
{
    if (m_pMetrics == nullptr)
        return false;
    const CStaffMetrics& m = *m_pMetrics;
    if (IsTextItem(glyph)) {
        // The offset is subtracted: 50 percent at scaled height 40 is (50 * 40 + 50) / 100 = 20
        // pixels left or up.
        const GlyphPercent& offset = g_TextItemOffset[glyph - kFirstTextItem];
        return dc.TextOut(x + m.m_nZoomOrgX - PercentOfHeight(offset.m_nWidth, m.m_nZoomHeight),
                          y + m.m_nZoomOrgY - PercentOfHeight(offset.m_nHeight, m.m_nZoomHeight),
                          g_TextItems[glyph - kFirstTextItem]);
    }
    if (!IsMusicGlyph(glyph))
        return false;
    const SPoint origin = GetGlyphOrigin(dc, glyph);
    const char character = static_cast<char>(g_GlyphChars[glyph]);
    // The origin's y points up and the page's y down, hence the opposite signs. With zoom origin
    // 0, point (100, 50) and glyph origin (2, 10) put the pen at (98, 60), so the box starts at
    // (100, 50). A failed measurement gives origin (0, 0), and the pen lands on the point itself.
    const int penX = x + m.m_nZoomOrgX - origin.x;
    const int penY = y + m.m_nZoomOrgY + origin.y;
    if (clip == nullptr)
        return dc.TextOut(penX, penY, {&character, 1});
    // The clip is row-relative like the point, so a copy is shifted by the same zoom origin and
    // the caller's rectangle stays unchanged.
    LRect clipOnPage = *clip;
    clipOnPage.Offset(m.m_nZoomOrgX, m.m_nZoomOrgY);
    return dc.ExtTextOut(penX, penY, ETO_CLIPPED, &clipOnPage, {&character, 1});
}

bool CGlyphPainter::DrawGlyphCentred(CDC& dc, int x, int y, int glyph)
{
    const LSize box = GetGlyphExtent(dc, glyph);
    // Halves round up: a box 7 wide starts 4 pixels left of x. If measuring fails, the zero box
    // leaves the point unshifted.
    return DrawGlyph(dc, x - (box.cx + 1) / 2, y - (box.cy + 1) / 2, glyph, nullptr);
}
