// The signs a staff row draws by themselves: clefs, key signatures, repeat
// signs and words, tempo words, dynamics, trills, hairpins, pedal lines,
// arpeggios, chord diagrams and metronome marks.

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/scale_ratio.h"
#include "geometry/sign_tables.h"
#include "geometry/staff_metrics.h"
#include "platform/text_font_sel.h"
#include "renderer_seams.h"
#include "score_renderer.h"
#include "shape_handles.h"
#include "store/key_signature.h"
#include "store/pedal_group.h"
#include "store/records/record_view.h"
#include "store/tagged_cursors.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

constexpr int kOctaveEight = 86;
constexpr int kNaturalGlyph = 39;
constexpr int kSharpGlyph = 31;
constexpr int kFlatGlyph = 35;
constexpr int kCodaGlyph = 117;
constexpr int kArpeggioGlyph = 128;
constexpr int kRepeatToCoda = 9;
constexpr int kSharpKind = 16;
constexpr int kKeyPositions = 7;
constexpr int kPedalWithChanges = 16;
constexpr int kPedalPlain = 32;

const VovObject& objectOf(const std::uint8_t* record)
{
    return *reinterpret_cast<const VovObject*>(record);
}

int scaledX(const CStaffMetrics& m, int x)
{
    return m.HasZoom() ? m.m_pRatio->Scale(x) : x;
}

SPoint scaledCorner(const CStaffMetrics& m, const VovObject& object)
{
    return m.ScalePoint(object.m_rcBox.left, object.m_rcBox.top);
}

void polyline(CDC& dc, std::initializer_list<SPoint> points)
{
    const SPoint* p = points.begin();
    dc.MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        dc.LineTo(p->x, p->y);
}

// The symbol of a kind table's row for the subtype; the first row's when the
// table has none.
int kindSymbol(const KindTable& table, const char* tag, int subtype)
{
    const int row = table.FindByTag(tag, subtype);
    return table.GetRow(row >= 0 ? row : 0).m_nSymbol;
}

} // namespace

// Draws one glyph in one of two ways. A text item needs its own font, selected here at the staff
// space's size for the length of the call; if that selection fails, nothing is drawn. Any other
// glyph uses the font already in the DC, which DrawStaffObjects selects for the whole row, so here
// only the text colour is set and put back.
void CScoreRenderer::drawTextItem(CDC& dc, const CStaffMetrics& m, int glyph, int x, int y,
                                  COLORREF colour)
{
    CGlyphPainter painter(&m);
    if (IsTextItem(glyph)) {
        const CTextFontSel words(dc, 1, m.m_nZoomSpace, colour, TRANSPARENT);
        if (words.IsSelected())
            painter.DrawGlyph(dc, x, y, glyph, nullptr);
        return;
    }
    const COLORREF previous = dc.SetTextColor(colour);
    painter.DrawGlyph(dc, x, y, glyph, nullptr);
    dc.SetTextColor(previous);
}

// The clef's height comes from its entry in the clef table, not from the record's box; the box
// gives only its x and the corners for the octave eight. When openRecord yields no record the
// result is still 1: nothing to draw is not a failure.
int CScoreRenderer::DrawClef(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const VovObject& object = objectOf(record);
    const int code = ClefView(record).m_bClef;
    const ClefGlyph clef = ClefCodeTable(code);
    CGlyphPainter painter(m);
    const int x = scaledX(*m, object.m_rcBox.left);
    // A percentage of the zoomed height, with 50 added to round to the nearest pixel: height 40 at
    // 33 percent gives (1320 + 50) / 100 = 13.
    int y = (m->m_nZoomHeight * clef.m_nPercent + 50) / 100;
    // With the entry flag the table's percentage gives way to half the height that the glyph
    // leaves free. For m_nHeight 100 and a glyph of 60 that is 20, and a zoomed height of 40 then
    // puts y at 8.
    if (m->m_bEntryFlag)
        y = (m->m_nZoomHeight * ((m->m_nHeight - painter.GlyphHeight(clef.m_nGlyph, false)) >> 1) +
             50) /
            100;
    const COLORREF previous = dc->SetTextColor(colour);
    painter.DrawGlyph(*dc, x, y, clef.m_nGlyph, nullptr);
    // The top bit is masked off for this test only; the table lookup above took the whole code.
    // Codes 6 and 8 put the eight at the box's top left, 7 and 9 at its bottom right, moved back
    // by its own size so that it ends in the corner.
    const int octave = code & 0x7F;
    if (octave == 6 || octave == 8) {
        painter.DrawGlyph(*dc, x, m->ScaleY(object.m_rcBox.top), kOctaveEight, nullptr);
    } else if (octave == 7 || octave == 9) {
        const LSize size = painter.GetGlyphExtent(*dc, kOctaveEight);
        painter.DrawGlyph(*dc, scaledX(*m, object.m_rcBox.right) - size.cx,
                          m->ScaleY(object.m_rcBox.bottom) - size.cy, kOctaveEight, nullptr);
    }
    dc->SetTextColor(previous);
    return 1;
}

// Draws the naturals that cancel the previous signature, then the new accidentals, with x running
// on from one group to the other.
int CScoreRenderer::DrawKeySignature(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const VovObject& object = objectOf(record);
    const int cancelledKind = KeySignatureView(record).m_bPreviousKind;
    const int naturals = KeySignatureView(record).m_bNaturals;
    const int kind = KeySignatureView(record).m_bKind;
    const int count = KeySignatureView(record).m_bCount;
    const int clef = KeySignatureClef(KeySignatureView(record).m_bClef);
    CGlyphPainter painter(m);
    const COLORREF previous = dc->SetTextColor(colour);
    int x = scaledX(*m, object.m_rcBox.left);
    // The n-th (from 0) position of a kind, inside the seven positions.
    const auto positionY = [&](int sharpKind, int n) {
        // Positions are counted from 1 and signed by kind: the first sharp asks for 1, the third
        // flat for -3.
        const int code = KeySigAccidentalPosition(clef, sharpKind == kSharpKind ? n + 1 : -(n + 1));
        return m->PositionY(code, true);
    };
    if (naturals != 0) {
        const LSize natural = painter.GetGlyphExtent(*dc, kNaturalGlyph);
        // When the kind stays the same, the first `count` accidentals remain, so the naturals
        // begin after them: from four sharps to two, count 2 and naturals 2 cancel positions 2 and
        // 3. A change of kind cancels from position 0.
        const int first = cancelledKind == kind ? count : 0;
        for (int n = first; n < first + naturals && n < kKeyPositions; ++n) {
            painter.DrawGlyph(*dc, x, positionY(cancelledKind, n) - natural.cy / 2, kNaturalGlyph,
                              nullptr);
            x += natural.cx * 3 / 2;
        }
    }
    const int glyph = kind == kSharpKind ? kSharpGlyph : kFlatGlyph;
    const LSize size = painter.GetGlyphExtent(*dc, glyph);
    for (int n = 0; n < count && n < kKeyPositions; ++n) {
        // A sharp is centred on its position, while a flat is raised by two thirds of its height:
        // for a height of 30 the lift is 15 or 20.
        const int lift = kind == kSharpKind ? size.cy / 2 : size.cy * 2 / 3;
        painter.DrawGlyph(*dc, x, positionY(kind, n) - lift, glyph, nullptr);
        x += size.cx;
    }
    dc->SetTextColor(previous);
    return 1;
}

int CScoreRenderer::DrawRepeatSign(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const int glyph = kindSymbol(RepeatSignTable, "repe", SmallMarkView(record).m_bValue);
    const SPoint at = scaledCorner(*m, objectOf(record));
    // This value draws two glyphs. The coda is set against the right end of the other: at x 100,
    // with widths 60 and 20, it starts at 140 and both end at 160.
    if (SmallMarkView(record).m_bValue == kRepeatToCoda) {
        CGlyphPainter painter(m);
        drawTextItem(*dc, *m, kCodaGlyph,
                     at.x + painter.GlyphWidth(glyph, true) - painter.GlyphWidth(kCodaGlyph, true),
                     at.y, colour);
    }
    drawTextItem(*dc, *m, glyph, at.x, at.y, colour);
    return 1;
}

int CScoreRenderer::DrawTempoWord(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const SPoint at = scaledCorner(*m, objectOf(record));
    drawTextItem(*dc, *m, TempoWordItem(TempoWordView(record).m_bWord), at.x, at.y, colour);
    return 1;
}

int CScoreRenderer::DrawDynamics(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const SPoint at = scaledCorner(*m, objectOf(record));
    drawTextItem(*dc, *m, kindSymbol(DynamicsTable, "dyns", DynamicView(record).m_bMark), at.x,
                 at.y, colour);
    return 1;
}

int CScoreRenderer::DrawTrill(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const VovObject& object = objectOf(record);
    const int glyph = TrillGlyph(LineView(record).m_bValue);
    const SPoint at = scaledCorner(*m, object);
    CGlyphPainter painter(m);
    const COLORREF previous = dc->SetTextColor(colour);
    painter.DrawGlyph(*dc, at.x, at.y, glyph, nullptr);
    const LSize sign = painter.GetGlyphExtent(*dc, glyph);
    const LSize wave = painter.GetGlyphExtent(*dc, kTrillWaveGlyph);
    // Steps of 15/16 of the wave's width let neighbouring pieces overlap slightly: 16 pixels give
    // a step of 15. The minimum of 1 matters for a very narrow wave, where a step of 0 would keep
    // the loop below from ending.
    const int step = std::max(wave.cx * 15 / 16, 1);
    const int y = at.y + sign.cy / 2 - wave.cy / 2;
    const int end = scaledX(*m, object.m_rcBox.right);
    // Starts half a staff space after the sign and stops one step short of the end: with step 15,
    // from 100 to an end of 200, the last piece starts at 175.
    for (int x = at.x + sign.cx + m->m_nZoomSpace / 2; x < end - step; x += step)
        painter.DrawGlyph(*dc, x, y, kTrillWaveGlyph, nullptr);
    dc->SetTextColor(previous);
    if (m_Score.Interaction().Shape().m_nState != 0) {
        // The glyph painter takes row-relative points but the handles take device points, hence
        // the added origin.
        DrawShapeHandle(*dc, end + m->m_nZoomOrgX, y + m->m_nZoomOrgY, colour);
        DrawShapeHandle(*dc, at.x + m->m_nZoomOrgX, y + m->m_nZoomOrgY, colour);
    }
    return 1;
}

int CScoreRenderer::DrawHairpin(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const int middle = (rect.top + rect.bottom) / 2;
    const bool crescendo = LineView(record).m_bValue == 1;
    // Value 1 opens to the right; every other value opens to the left. The rectangle from
    // openRecord is already in device coordinates, so no origin is added.
    const int open = crescendo ? rect.right : rect.left;
    const int point = crescendo ? rect.left : rect.right;
    {
        const CPen pen{PS_SOLID, 0, colour};
        const CSelectObject<CPen> selected(*dc, &pen);
        polyline(*dc, {{open, rect.top}, {point, middle}, {open, rect.bottom}});
    }
    if (m_Score.Interaction().Shape().m_nState != 0) {
        DrawShapeHandle(*dc, open, rect.top, colour);
        DrawShapeHandle(*dc, open, rect.bottom, colour);
        DrawShapeHandle(*dc, point, middle, colour);
    }
    return 1;
}

int CScoreRenderer::DrawChordDiagram(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const SRect& box = objectOf(record).m_rcBox;
    LRect diagram{box.left, box.top, box.right, box.bottom};
    m->ScaleRect(diagram);
    const int dx = m->m_nZoomOrgX;
    // The diagram is placed from the record's own box, not from the rectangle openRecord gave:
    // scaled, moved to the row's origin and raised by one staff space.
    const int dy = m->m_nZoomOrgY - m->m_nZoomSpace;
    diagram = {diagram.left + dx, diagram.top + dy, diagram.right + dx, diagram.bottom + dy};
    notationSeams().DrawChordDiagram(*dc, cursor, offset, diagram, colour,
                                     m_Options.m_bChordFlags, m_Options.m_bChordValue);
    return 1;
}

int CScoreRenderer::DrawPedalLine(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const CPedalGroup group = CPedalGroup::CPedalGroupAt(&m_Score, cursor, offset);
    const std::uint8_t* start = group.GetFirstObject();
    if (group.GetCount() == 0 || start == nullptr)
        return 0;
    // The style is read from the group's first part, whichever part the offset names. A record too
    // short to hold the field counts as style 0, which draws nothing and returns 0.
    const int style = RecordSizeOf(start) > 20 ? PedalLineView(start).m_bStyle : 0;
    if (style != kPedalWithChanges && style != kPedalPlain)
        return 0;
    const CPen pen{PS_SOLID, 0, colour};
    const CSelectObject<CPen> selected(*dc, &pen);
    if (style == kPedalPlain) {
        polyline(*dc, {{rect.left, rect.top},
                       {rect.left, rect.bottom},
                       {rect.right, rect.top},
                       {rect.right, rect.bottom}});
        return 1;
    }
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom);
    // The parts between the start and the end are the release points.
    for (int n = 1; n + 1 < group.GetCount(); ++n) {
        const std::uint8_t* change = group.GetMemberObject(n);
        if (change == nullptr)
            continue;
        // Each release is a notch in the bottom line, b pixels from the left edge. With b 100 and
        // a staff space of 8 the line leaves the bottom at 92, peaks at 100 halfway up and is back
        // at 108.
        const int b = m->ScaleY(PedalPartView(change).m_nDx);
        dc->LineTo(rect.left + b - m->m_nZoomSpace, rect.bottom);
        dc->LineTo(rect.left + b, rect.bottom - (rect.bottom - rect.top) / 2);
        dc->LineTo(rect.left + b + m->m_nZoomSpace, rect.bottom);
    }
    dc->LineTo(rect.right, rect.bottom);
    dc->LineTo(rect.right, rect.top);
    return 1;
}

int CScoreRenderer::DrawArpeggio(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const int first = ArpeggioView(record).m_bFirstStave;
    const int second = ArpeggioView(record).m_bLastStave;
    if (first != second) {
        // Drawn once, in the row that the active staff decides.
        const int c = m_Score.GetStaveIndex(0);
        const int b = m_Score.GetStaveIndex(cursor);
        // If the active staff is one of the two, its own row draws; otherwise the first staff's
        // row does. For staves 0 and 1, an active staff 1 skips row 0, while an active staff 3
        // skips row 1.
        if ((c == first && b != first) || (c == second && b != second) ||
            (c != first && c != second && b == second))
            return 1;
    }
    const VovObject& object = objectOf(record);
    CGlyphPainter painter(m);
    const LSize segment = painter.GetGlyphExtent(*dc, kArpeggioGlyph);
    // At least 1, as the box's height is divided by it below.
    const int e = std::max(segment.cy, 1);
    const SPoint at = scaledCorner(*m, object);
    const int bottom = m->ScaleY(object.m_rcBox.bottom);
    // The clip of the segments, row-relative as the painter takes it.
    const LRect clip{rect.left - m->m_nZoomOrgX, rect.top - m->m_nZoomOrgY,
                     rect.right - m->m_nZoomOrgX, rect.bottom - m->m_nZoomOrgY};
    const COLORREF previous = dc->SetTextColor(colour);
    // Whole segments that fit the box: a height of 36 with segments of 10 gives 3, and y ends 30
    // down. A box lower than one segment still gets one, cut by the clip.
    const int n = (bottom - at.y) / e;
    int y = at.y;
    for (int k = 0; k < (n == 0 ? 1 : n); ++k, y += e)
        painter.DrawGlyph(*dc, at.x, y, kArpeggioGlyph, &clip);
    // The lower end is either a downward triangle, half a segment high and in device coordinates,
    // or one more segment that fills the rest of the box and is cut off by the clip.
    if (ArpeggioView(record).m_bStyle == 1) {
        const CPen pen{PS_SOLID, 1, colour};
        const CBrush brush{colour, false};
        const CSelectObject<CPen> selectedPen(*dc, &pen);
        const CSelectObject<CBrush> selectedBrush(*dc, &brush);
        const int left = rect.left;
        const int right = rect.left + segment.cx;
        const int top = y + m->m_nZoomOrgY;
        const SPoint corners[] = {{left, top}, {right, top}, {(left + right) / 2, top + e / 2}};
        dc->Polygon(corners);
    } else {
        painter.DrawGlyph(*dc, at.x, y, kArpeggioGlyph, &clip);
    }
    dc->SetTextColor(previous);
    return 1;
}

int CScoreRenderer::DrawMetronomeMark(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    // Decides whether to draw and gives the rectangle and colour; the mark itself is then drawn by
    // a cursor opened on the same record.
    if (openRecord(cursor, *dc, offset, *m, rect, colour) == nullptr)
        return 1;
    const CTempoMarkCursor mark(&m_Score, cursor, offset);
    mark.Draw(*dc, rect, colour, TRANSPARENT);
    return 1;
}
