/*
 * Draws the strokes and hyphens between syllables from measurements of the selected font. Each
 * drawing function has a form that measures the font itself and one that takes ready metrics,
 * which spares repeated measuring when many lines share a font. The metrics must come from the
 * font that is selected when drawing, since y is corrected by its ascent and descent.
 */
#include "lyric_lines.h"

#include <algorithm>

namespace
{

// A line in the lines' pen: as thick as the font's full stop, in the text
// colour.
void line(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y)
{
    const CPen pen{PS_SOLID, metrics.m_nPenWidth, dc.GetTextColor()};
    const CSelectObject<CPen> selected(dc, &pen);
    dc.MoveTo(x1, y);
    dc.LineTo(x2, y);
}

} // namespace

LyricLineMetrics MeasureLyricLines(const CDC& dc)
{
    LyricLineMetrics metrics;
    platform::GlyphMetrics dot{};
    dc.GetGlyphMetrics('.', dot);
    // A font whose full stop has no height still gets a pen one unit wide.
    metrics.m_nPenWidth = std::max(dot.m_nBlackBoxY, 1);
    dc.GetTextMetrics(metrics.m_Metrics);
    metrics.m_nDash = dc.GetTextExtent("-").cx;
    metrics.m_nTwoSpaces = dc.GetTextExtent("  ").cx;
    return metrics;
}

void DrawLyricExtender(CDC& dc, int x1, int x2, int y)
{
    DrawLyricExtender(dc, MeasureLyricLines(dc), x1, x2, y);
}

void DrawLyricExtender(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y)
{
    // Brings y to the baseline from whatever vertical alignment the DC has: with top alignment, y
    // 200 and an ascent of 16 give 216.
    const unsigned vertical = dc.GetTextAlign() & kTextAlignVertical;
    if (vertical == TA_BOTTOM)
        y -= metrics.m_Metrics.tmDescent;
    else if (vertical != TA_BASELINE)
        y += metrics.m_Metrics.tmAscent;
    line(dc, metrics, x1, x2, y);
}

void DrawLyricHyphen(CDC& dc, int x1, int x2, int y, bool centred)
{
    DrawLyricHyphen(dc, MeasureLyricLines(dc), x1, x2, y, centred);
}

void DrawLyricHyphen(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y,
                     bool centred)
{
    y += (metrics.m_Metrics.tmAscent + metrics.m_Metrics.tmDescent) / 2;
    const int g = metrics.m_nTwoSpaces;
    const int d = metrics.m_nDash;
    const int period = d + 2 * g;
    if (period <= 0)
        return;
    // With dash 6, two blanks 4 and a gap from 0 to 50, the period is 14. Uncentred, three dashes
    // lie at 16, 30 and 44, the last ending at 50; centred, they lie at 8, 22 and 36. A gap too
    // short for one period gets none.
    const int lead = centred ? 0 : g;
    const int n = (lead + x2 - x1) / period;
    int s = x2 + lead - n * period;
    if (centred)
        s = x1 + (s - x1) / 2;
    for (int k = 0; k < n; ++k, s += period)
        line(dc, metrics, s + g, s + g + d, y);
}

void DrawCentredHyphen(CDC& dc, int x1, int x2, int y)
{
    DrawCentredHyphen(dc, MeasureLyricLines(dc), x1, x2, y);
}

void DrawCentredHyphen(CDC& dc, const LyricLineMetrics& metrics, int x1, int x2, int y)
{
    dc.TextOut((x1 + x2 - metrics.m_nDash) / 2, y, "-");
}
