// Barlines: the columns of their type, reaching across the gap to the next
// staff unless the staff ends a group, the repeat dots, and on the first
// staff of a system the volta with its endings or the measure number.

#include "score_renderer.h"

#include "geometry/sign_tables.h"

#include "geometry/glyph_painter.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "geometry/staff_primitives.h"
#include "platform/text_font_sel.h"
#include "store/records/staff_records.h"
#include "platform/vov_document_block.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{

constexpr std::uint8_t kEntryMarked = 0x80;
constexpr std::uint16_t kGroupMask = 0x777;
constexpr std::uint16_t kGroupLow = 0x7;
constexpr int kFirstOfSystem = 2;
constexpr int kLastOfSystem = 4;
constexpr int kStopAtTopLine = 4;
constexpr int kStopAtBottomLine = 16;
constexpr int kRepeatDotGlyph = 52;
constexpr int kVoltaTextCategory = 6;
constexpr int kNumberTextCategory = 2;

} // namespace

// Draws the columns first, because the dots, volta and number are placed from the first and last
// column's x. The result is 1 on every path, drawn or not.
int CScoreRenderer::DrawBarline(int cursor, CDC* dc, int offset, CStaffMetrics* m)
{
    // Byte 4 is checked against the struct's size before the cast, so no field is read past a
    // short record.
    const std::uint8_t* raw = recordAt(cursor, offset);
    if (raw == nullptr || raw[4] < sizeof(BarlineRecord))
        return 1;
    const auto& bar = *reinterpret_cast<const BarlineRecord*>(raw);
    LRect rect;
    const int anchor = bar.m_Header.GetDrawRect(rect, m);
    if (!dc->RectVisible(rect))
        return 1;
    DrawObjectFrame(*dc, rect, anchor);

    const SystemStaffTable* table = m_Score.GetStaffTable(cursor);
    const int stave = m_Score.GetStaveIndex(cursor);
    // Null without a table or with an index out of range; the marked colour and the group bits are
    // then skipped. A non-null entry also means that table is non-null, which the group code below
    // relies on.
    const StaffEntry* entry = table != nullptr && stave >= 0 && stave < table->m_nCount &&
                                      stave < kMaxStaves
                                  ? &table->m_aEntries[stave]
                                  : nullptr;
    // Later tests override earlier ones, so their order is the priority: m_bDim beats the work
    // cursor, which beats the overlay, the mark and the edit colour.
    COLORREF colour = m_Options.m_crDefault;
    if (IsShapeEditableKind("barl", m_dwEditMode))
        colour = kEditShapeColour;
    if (entry != nullptr && (entry->m_bTemplate & kEntryMarked) != 0)
        colour = kMarkedColour;
    if (m_Options.ControllerOverlay())
        colour = m_Options.m_crDimmed;
    if (cursor == kWorkCursor)
        colour = m_Options.m_crDefault;
    if (m_bDim)
        colour = m_Options.m_crDimmed;
    // Declared before the selectors, so that brush and pen are destroyed after them.
    const CBrush brush{colour, false};
    const CPen pen{PS_SOLID, 1, colour};
    const CSelectObject<CBrush> selectedBrush(*dc, &brush);
    const CSelectObject<CPen> selectedPen(*dc, &pen);

    const int s = m->m_nZoomSpace;
    const int u = m->m_nZoomUnit;
    const auto scaledX = [m](int x) { return m->HasZoom() ? m->m_pRatio->Scale(x) : x; };
    const int pattern = BarlinePattern(bar.m_bKind);
    const int columns = BarlineColumns(pattern);
    int x = scaledX(bar.m_Header.m_rcBox.left + bar.m_Header.m_nAnchorDx);
    // A bar less than a space from the right edge is moved so that its last column starts exactly
    // on the edge: width 400, unit 2 and 3 columns give x = 396, with columns at 396, 398 and 400.
    if (m->m_nZoomWidth - x < s)
        x = m->m_nZoomWidth - u * (columns - 1);

    int top = m->ScaleY(bar.m_Header.m_rcBox.top) - s;
    int bottom = m->ScaleY(bar.m_Header.m_rcBox.bottom) + s;
    int group = 0;
    if ((g_VovDocBlock.OptionWord1() & kDocOpt1BreakBarlines) != 0 && entry != nullptr) {
        group = entry->m_wGroupBits & kGroupMask;
        // The low three bits are also dropped for a bar that starts less than one stave height
        // from the left.
        if ((group & kGroupLow) == 0 || bar.m_Header.m_rcBox.left < m->m_nHeight)
            group &= ~kGroupLow;
        if (stave == 0)
            group += kFirstOfSystem;
        if (stave == table->m_nCount - 1)
            group += kLastOfSystem;
    }
    // Without the stop bit the bar may reach above the top line at 0, but it never starts below
    // it.
    top = (group & kStopAtTopLine) != 0 ? 0 : std::min(top, 0);
    // The lower edge of the bottom line; the bar reaches at least this far down.
    const int bottomLine = m->m_nSpaces * s + u;
    if ((group & kStopAtBottomLine) != 0 || bottom < bottomLine)
        bottom = bottomLine;

    // first and last are the left edges of the outermost columns, so the bar's right edge is last
    // + u.
    const int first = x;
    // Bits from 2 up are the columns, left to right, and a clear bit leaves a gap: pattern 0x14
    // with 3 columns fills at x and x + 2u.
    for (int bit = 2; bit < 2 + columns; ++bit, x += u)
        if ((pattern >> bit & 1) != 0)
            dc->FillSolidRect({x + m->m_nZoomOrgX, top + m->m_nZoomOrgY, x + u + m->m_nZoomOrgX,
                               bottom + m->m_nZoomOrgY},
                              colour);
    const int last = x - u;

    // Bits 0 and 1 of the pattern ask for dots left and right of the bar.
    if ((pattern & 3) != 0 && m->m_bEntryFlag == 0) {
        CGlyphPainter painter(m);
        const COLORREF previous = dc->SetTextColor(colour);
        const LSize dot = painter.GetGlyphExtent(*dc, kRepeatDotGlyph);
        // One and a half spaces down, rounded, less half the dot: height 32 with 4 spaces gives
        // (96 + 4) / 8 = 12. The second dot goes one space lower, so the pair straddles the middle
        // line.
        const int y = (3 * m->m_nZoomHeight + m->m_nSpaces) / (2 * m->m_nSpaces) - dot.cy / 2;
        for (const int side : {1, 2}) {
            if ((pattern & side) == 0)
                continue;
            // Both sides keep two units clear between dots and bar.
            const int dotX = side == 1 ? first - 2 * u - dot.cx : last + u + 2 * u;
            painter.DrawGlyph(*dc, dotX, y, kRepeatDotGlyph, nullptr);
            painter.DrawGlyph(*dc, dotX, y + s, kRepeatDotGlyph, nullptr);
        }
        dc->SetTextColor(previous);
    }

    if (stave != 0)
        return 1;
    const int ox = m->m_nZoomOrgX;
    const int oy = m->m_nZoomOrgY;
    // A bar with volta bits returns from this block and so gets no measure number.
    if (bar.m_bRepeats != 0) {
        const int vt = top - 2 * s;
        const int vb = top - u;
        // The low half opens a volta: a tick over the last column and a line two spaces to the
        // right. It is also the first ending's number, and m_bRepeatValue counts the endings: 2
        // and 3 print "2. 3. 4.".
        if ((bar.m_bRepeats & 0x0F) != 0) {
            dc->FillSolidRect({last + ox, vt + oy, last + u + ox, vb + oy}, colour);
            dc->FillSolidRect({last + ox, vt + oy, last + 2 * s + ox, vt + u + oy}, colour);
            char text[160];
            int length = std::snprintf(text, sizeof text, "%d.", bar.m_bRepeats & 0x0F);
            // Stopping at 150 leaves room in the buffer for one more number of up to three digits.
            for (int n = 1; n < bar.m_bRepeatValue && length < 150; ++n)
                length += std::snprintf(text + length, sizeof text - length, " %d.",
                                        (bar.m_bRepeats & 0x0F) + n);
            const CTextFontSel words(*dc, kVoltaTextCategory, s, colour, TRANSPARENT);
            if (words.IsSelected())
                dc->TextOut(last + 2 * u + ox, vt + u + oy, std::string_view(text, length));
        }
        // The high half closes a volta, with the line running left from the first column. One bar
        // can do both.
        if ((bar.m_bRepeats & 0xF0) != 0) {
            dc->FillSolidRect({first + ox, vt + oy, first + u + ox, vb + oy}, colour);
            dc->FillSolidRect({first - 2 * s + ox, vt + oy, first + ox, vt + u + oy}, colour);
        }
        return 1;
    }
    const int number = bar.m_nMeasure;
    const int shown = m_Score.ToDisplayMeasureNumber(number);
    const int mode = m_Options.m_bMeasureNumbers;
    if (number <= 0 || shown <= 0)
        return 1;
    // In the second mode only a bar within one staff height of the stave's left edge is numbered.
    if (mode == kMeasureNumbersEveryMeasure ||
        (mode == kMeasureNumbersEveryStaff && last < m->m_nZoomHeight)) {
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%d", std::abs(shown));
        const CTextFontSel words(*dc, kNumberTextCategory, s, colour, TRANSPARENT);
        if (words.IsSelected())
            dc->TextOut((first + last + u) / 2 + ox, top - m->m_nZoomHeight / 2 + oy,
                        std::string_view(text, length));
    }
    return 1;
}
