// Line symbols: an ottava, ritenuto, accelerando, decel. or crescendo word
// (a music glyph or a text item) followed by a dashed extension line with a
// hook at its end; and the lines of a note written in a neighbouring staff.

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/staff_metrics.h"
#include "platform/text_font_sel.h"
#include "score_renderer.h"
#include "store/line_symbol_group.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/vov_object.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

int CScoreRenderer::DrawLineSymbol(std::uint32_t tag, int cursor, CDC* dc, int offset,
                                   CStaffMetrics* m)
{
    LRect rect;
    COLORREF colour;
    if (openRecord(cursor, *dc, offset, *m, rect, colour) == nullptr)
        return 1;
    const auto group = CLineSymbolGroup::CLineSymbolGroupAt(tag, &m_Score, cursor, offset);
    if (group == nullptr || group->GetCount() < 2 || group->GetMemberObject(1) == nullptr)
        return 0;
    const std::uint8_t* start = group->GetFirstObject();
    if (start == nullptr)
        return 0;
    const auto& object = *reinterpret_cast<const VovObject*>(start);
    const auto type = static_cast<std::int16_t>(ExtenderLineView(start).m_wVariant);
    const int row = LineSymbolTable.FindByTag(object.m_szTag, type);
    if (row < 0)
        return 0;
    const int item = LineSymbolTable.GetRow(row).m_nSymbol;

    const SPoint at = m->ScalePoint(object.m_rcBox.left, object.m_rcBox.top);
    CGlyphPainter painter(m);
    int width = 0;
    if (IsTextItem(item)) {
        const CTextFontSel words(*dc, 1, m->m_nZoomSpace, colour, TRANSPARENT);
        if (words.IsSelected()) {
            painter.DrawGlyph(*dc, at.x, at.y, item, nullptr);
            width = painter.GetGlyphExtentX(*dc, item);
        }
    } else {
        const COLORREF previous = dc->SetTextColor(colour);
        painter.DrawGlyph(*dc, at.x, at.y, item, nullptr);
        width = painter.GetGlyphExtentX(*dc, item);
        dc->SetTextColor(previous);
    }

    // Ottava lines are always drawn and printed; the extensions of the tempo
    // and crescendo words only help while editing, so they show only where
    // hidden symbols do, or in Edit Shape mode on the screen.
    const bool ottava = tag == ObjTag("all8");
    const bool extension = ShouldDrawObject(*dc, ottava ? 0 : kObjHidden) ||
                           (!dc->IsPrinting() && (m_dwEditMode & kEditShapeMode) != 0);
    if (!extension)
        return 1;
    const int y = (rect.top + rect.bottom) >> 1;
    // Above the staff the hook points down to it, below it points up.
    const int hookEnd = object.m_rcBox.top < 0 ? rect.bottom : rect.top;
    // A helper line, not notation: in the hidden-symbol colour where the word
    // has the plain notation colour or Edit Shape's.
    const COLORREF lineColour =
        !ottava && (colour == m_Options.m_crDefault || colour == kEditShapeColour)
            ? m_Options.m_crHidden
            : colour;
    const int x0 = rect.left + m->m_nZoomSpace + width;
    if (x0 >= rect.right)
        return 1;
    const CPen pen{PS_DASH, 0, lineColour};
    const CSelectObject<CPen> selected(*dc, &pen);
    dc->MoveTo(x0, y);
    dc->LineTo(rect.right, y);
    dc->LineTo(rect.right, hookEnd);
    return 1;
}
