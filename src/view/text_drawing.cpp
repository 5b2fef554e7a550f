// Text objects: the first line of the text in its style's font at the box's
// top-left; the text being edited is drawn last, after the lyrics, on a grey
// field with its selection inverted on a dark one.

#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"
#include "scaled_font.h"
#include "score_renderer.h"
#include "store/formatted_text.h"
#include "store/obj_cursor.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "store/vov_object.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <string>

namespace
{

// The characters of line 0 in the editor count from the line's mark and
// style byte.
constexpr int kLineMarkLength = 2;

} // namespace

// An offset identifies a text only within its stave's row, so the stave position must match too.
// Lyric editing doesn't count.
bool CScoreRenderer::isEditedText(int cursor, int offset) const
{
    const CTextEditor& editor = m_Score.Interaction().TextEditor();
    return editor.IsEditing() && !editor.m_bLyricMode && editor.m_nObject == offset &&
           editor.m_dwStavePos == m_Score.GetScorePos(cursor);
}

// A missing record or a deferred text counts as done and gives 1; 0 means that the style or its
// font couldn't be had.
int CScoreRenderer::DrawText(int cursor, CDC* dc, int offset, CStaffMetrics* m, int* deferred)
{
    LRect rect;
    COLORREF colour;
    const std::uint8_t* record = openRecord(cursor, *dc, offset, *m, rect, colour);
    if (record == nullptr)
        return 1;
    const bool edited = isEditedText(cursor, offset);
    // A caller that passes deferred gets the offset back and draws the edited text later; with
    // null it is drawn at once.
    if (edited && deferred != nullptr) {
        *deferred = offset;
        return 1;
    }
    const CTextCursor text(&m_Score, cursor, offset);
    const TextStyle* style = text.GetTextFont();
    if (style == nullptr)
        return 0;
    CFont font;
    if (!font.CreateFontIndirect(
            MakeScaledFont(style->m_Font, m_Score.GetContext(), cursor, *dc, m->m_pRatio)))
        return 0;
    const CSelectObject<CFont> selectedFont(*dc, &font);
    const char* stored = text.GetText();
    // The edited text comes from the editor, which may be ahead of the record. The added blank
    // counts in the measured extent below.
    const std::string line = (edited ? m_Score.Interaction().TextEditor().m_Text.GetLine(0)
                                     : CFormattedText(stored != nullptr ? stored : "").GetLine(0)) +
                             " ";
    // The style's colour replaces the default alone, so a special colour set by openRecord
    // survives; dimming then overrides both.
    if (colour == m_Options.m_crDefault)
        colour = style->m_dwColour;
    if (m_Options.ControllerOverlay() || m_bDim)
        colour = m_Options.m_crDimmed;
    const COLORREF previousColour = dc->SetTextColor(colour);
    const unsigned previousAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const auto& object = *reinterpret_cast<const VovObject*>(record);
    const SPoint corner = m->ScalePoint(object.m_rcBox.left, object.m_rcBox.top);
    const int x = corner.x + m->m_nZoomOrgX;
    const int y = corner.y + m->m_nZoomOrgY;
    if (!edited) {
        dc->TextOut(x, y, line);
    } else {
        CTextEditor& editor = m_Score.Interaction().TextEditor();
        const LSize size = dc->GetTextExtent(line);
        LRect box{x, y, x + size.cx, y + size.cy};
        // The editor's box is kept unscaled, while the fills and the text below use the scaled
        // corner.
        if (m->m_pRatio != nullptr)
            m->m_pRatio->UnscaleRect(box);
        editor.m_rcBox = box;
        editor.MeasureCaret(*dc);
        dc->FillSolidRect({x, y, x + size.cx, y + size.cy}, kEditedSyllableBack);
        if (!editor.HasSelection()) {
            dc->TextOut(x, y, line);
        } else {
            const int length = static_cast<int>(line.size());
            // Editor positions include the two leading mark characters. A caret at 5 and an anchor
            // at 2 give first 0 and last 3; the clamps keep a position inside the mark from going
            // negative and last from falling below first.
            const int first = std::clamp(
                std::min(editor.m_nCaret, editor.m_nAnchor) - kLineMarkLength, 0, length);
            const int last = std::clamp(
                std::max(editor.m_nCaret, editor.m_nAnchor) - kLineMarkLength, first, length);
            // The edges are measured as the widths of the text before them, so they follow the
            // font's real character widths.
            const int from = x + dc->GetTextExtent(line.substr(0, first)).cx;
            const int to = x + dc->GetTextExtent(line.substr(0, last)).cx;
            dc->FillSolidRect({from, y, to, y + size.cy}, kEditedSelectionBack);
            dc->TextOut(x, y, line);
            // The selected part is drawn a second time over its dark field, with every colour
            // channel inverted: black text turns white.
            dc->SetTextColor(colour ^ 0xFFFFFF);
            dc->TextOut(from, y, line.substr(first, last - first));
        }
    }
    dc->SetBkMode(previousMode);
    dc->SetTextAlign(previousAlign);
    dc->SetTextColor(previousColour);
    return 1;
}
