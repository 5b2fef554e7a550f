#pragma once
// CGlyphPainter: sizes and draws the notation's glyphs (music-font characters
// and text items, glyph_tables.h) against one staff row's metrics.
//
// Sizes from the tables need no device; measured boxes come from the font
// selected in the device context. The last measurement is kept process-wide
// (chords measure the same note head many times in a row), keyed by glyph,
// scaled staff height and the selected font, so that a measurement made in
// one font is never answered for another.

#include "platform/device_context.h"
#include "platform/rect.h"

class CStaffMetrics;

class CGlyphPainter
{
public:
    CGlyphPainter() = default;
    explicit CGlyphPainter(const CStaffMetrics* metrics) : m_pMetrics(metrics) {}

    // Binds the painter to a row's metrics.
    CGlyphPainter& Attach(const CStaffMetrics* metrics);

    // (percent * H + 50) / 100 with H the row's scaled height when `scaled`,
    // else its height; 0 without metrics.
    int GlyphWidth(int glyph, bool scaled) const;
    int GlyphHeight(int glyph, bool scaled) const;
    // Width and height at the row's unscaled height.
    LSize GlyphSize(int glyph) const;

    // Measures the glyph in the DC's font: a music glyph's black box and the
    // box's top-left from the character origin (y upwards), a text item's
    // text extent with origin (0, 0). False, and the kept measurement
    // forgotten, when the glyph cannot be measured.
    bool MeasureGlyph(CDC& dc, int glyph);
    // The measured origin and box; zeros when measuring fails.
    SPoint GetGlyphOrigin(CDC& dc, int glyph);
    LSize GetGlyphExtent(CDC& dc, int glyph);
    int GetGlyphExtentX(CDC& dc, int glyph);
    int GetGlyphExtentY(CDC& dc, int glyph);

    // Draws at a row-relative scaled point. A music glyph is placed so that
    // the top-left of its black box lands on the point (the DC's alignment
    // being baseline-left, as the staff drawing sets it for the music font),
    // clipped to `clip` (row-relative) when one is given; a text item is
    // drawn in the DC's font at the point less its offset in percent of the
    // scaled staff height. False when nothing was drawn.
    bool DrawGlyph(CDC& dc, int x, int y, int glyph, const LRect* clip);
    // Draws the glyph with its measured box centred on the point.
    bool DrawGlyphCentred(CDC& dc, int x, int y, int glyph);

private:
    const CStaffMetrics* m_pMetrics = nullptr;
};
