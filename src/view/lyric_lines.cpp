#include "lyric_lines.h"

#include <algorithm>

namespace
{

// The pen of lyric lines: as thick as the font's full stop, in text colour.
CPen lyricPen(const CDC& dc)
{
    platform::GlyphMetrics dot{};
    dc.GetGlyphMetrics('.', dot);
    return CPen{PS_SOLID, std::max(dot.m_nBlackBoxY, 1), dc.GetTextColor()};
}

void line(CDC& dc, int x1, int x2, int y)
{
    dc.MoveTo(x1, y);
    dc.LineTo(x2, y);
}

} // namespace

void DrawLyricExtender(CDC& dc, int x1, int x2, int y)
{
    TextMetrics metrics{};
    dc.GetTextMetrics(metrics);
    const unsigned vertical = dc.GetTextAlign() & kTextAlignVertical;
    if (vertical == TA_BOTTOM)
        y -= metrics.tmDescent;
    else if (vertical != TA_BASELINE)
        y += metrics.tmAscent;
    const CPen pen = lyricPen(dc);
    const CSelectObject<CPen> selected(dc, &pen);
    line(dc, x1, x2, y);
}

void DrawLyricHyphen(CDC& dc, int x1, int x2, int y, bool centred)
{
    TextMetrics metrics{};
    dc.GetTextMetrics(metrics);
    y += (metrics.tmAscent + metrics.tmDescent) / 2;
    const int g = dc.GetTextExtent("  ").cx;
    const int d = dc.GetTextExtent("-").cx;
    const int period = d + 2 * g;
    if (period <= 0)
        return;
    const int lead = centred ? 0 : g;
    const int n = (lead + x2 - x1) / period;
    int s = x2 + lead - n * period;
    if (centred)
        s = x1 + (s - x1) / 2;
    const CPen pen = lyricPen(dc);
    const CSelectObject<CPen> selected(dc, &pen);
    for (int k = 0; k < n; ++k, s += period)
        line(dc, s + g, s + g + d, y);
}

void DrawCentredHyphen(CDC& dc, int x1, int x2, int y)
{
    const int width = dc.GetTextExtent("-").cx;
    dc.TextOut((x1 + x2 - width) / 2, y, "-");
}
