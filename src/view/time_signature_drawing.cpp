// Time signatures and the one-glyph marks (bowings, breath mark, pedal
// marks, rehearsal marks).

#include "geometry/glyph_painter.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "score_renderer.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"
#include "vovdoc/kind_tables.h"

#include <string>

namespace
{

constexpr int kCommonTimeGlyph = 41;
constexpr int kCutTimeGlyph = 42;
// The digit whose black box sets where the digits' tops lie.
constexpr int kDigitGlyph = 0;
// "Letters" shows a rehearsal mark's subtype as the row ten further on.
constexpr int kLetterRows = 10;

} // namespace

int CScoreRenderer::DrawTimeSignature(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const auto& object = *reinterpret_cast<const VovObject*>(record);
    const int numerator = TimeSignatureView(record).m_bNumerator;
    const int denominator = TimeSignatureView(record).m_bDenominator;
    const COLORREF previousColour = dc->SetTextColor(colour);
    CGlyphPainter painter(m);
    if (numerator == 0) {
        const int glyph = denominator == 4 ? kCommonTimeGlyph : kCutTimeGlyph;
        const int x = m->HasZoom() ? m->m_pRatio->Scale(object.m_rcBox.left) : object.m_rcBox.left;
        painter.DrawGlyph(*dc, x, (m->m_nZoomHeight - painter.GlyphHeight(glyph, true)) / 2, glyph,
                          nullptr);
        dc->SetTextColor(previousColour);
        return 1;
    }
    // The music font is drawn from its baseline: a digit's top lies the
    // origin's height above it.
    const int top = painter.GetGlyphOrigin(*dc, kDigitGlyph).y;
    const int middle = (object.m_rcBox.left + object.m_rcBox.right) / 2;
    const int x = (m->HasZoom() ? m->m_pRatio->Scale(middle) : middle) + m->m_nZoomOrgX;
    const unsigned previousAlign =
        dc->SetTextAlign((dc->GetTextAlign() & kTextAlignVertical) | TA_CENTER);
    dc->TextOut(x, m->m_nZoomOrgY + top, std::to_string(numerator));
    dc->TextOut(x, m->m_nZoomOrgY + m->m_nZoomHeight / 2 + top, std::to_string(denominator));
    dc->SetTextAlign(previousAlign);
    dc->SetTextColor(previousColour);
    return 1;
}

int CScoreRenderer::DrawMark(std::uint32_t tag, int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const auto& object = *reinterpret_cast<const VovObject*>(record);
    int subtype = SmallMarkView(record).m_bValue;
    if (tag == ObjTag("fing") && m_bRehearsalLetters)
        subtype += kLetterRows;
    const int row = MarkTable.FindByTag(object.m_szTag, subtype);
    if (row < 0)
        return 0;
    // A mark's point is its box's top-left.
    const SPoint at = m->ScalePoint(object.m_rcBox.left, object.m_rcBox.top);
    const COLORREF previous = dc->SetTextColor(colour);
    CGlyphPainter painter(m);
    painter.DrawGlyph(*dc, at.x, at.y, MarkTable.GetRow(row).m_nSymbol, nullptr);
    dc->SetTextColor(previous);
    return 1;
}
