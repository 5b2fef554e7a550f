// The mouse and the caret of the text editor: placing the caret by a click
// and measuring where the view paints it.

#include "text_editor.h"

#include "editing/virtual_keys.h"
#include "geometry/scale_ratio.h"
#include "platform/device_context.h"

#include <cstdlib>

void CTextEditor::SetClickPoint(int x, int y, bool buttonDown, unsigned modifiers)
{
    m_ptClick = SPoint{x, y};
    const bool shift = (modifiers & kModShift) != 0;
    // The click point is stored even on this path, so the next CaretFromPoint moves only the
    // caret's end of the selection.
    if (shift && m_nAnchor != -1)
        return;
    // The caret still stands where the previous point left it, so a drag anchors there. A Shift
    // click with no anchor matches neither branch and leaves -1.
    if (buttonDown && !shift)
        m_nAnchor = -1;
    else if (!buttonDown && m_nAnchor == -1)
        m_nAnchor = m_nCaret;
}

bool CTextEditor::CaretFromPoint(CDC& dc, const CScaleRatio* ratio)
{
    if (!m_ptClick)
        return false;
    const SPoint point = *m_ptClick;
    m_ptClick.reset();
    // Clamping before the position is noted keeps a caret merely pulled back into the line from
    // being reported as moved.
    ClampCaret();
    const int before = m_nCaret;
    // This test comes first, so a point beyond the right edge but above the box goes to the line's
    // start, not its end.
    const bool inside = point.x > m_rcBox.left && point.y >= m_rcBox.top && point.y <= m_rcBox.bottom;
    if (!inside) {
        m_nLineCaret = 2;
    } else if (point.x >= m_rcBox.right) {
        m_nLineCaret = LineLength();
    } else {
        const int offset = ratio != nullptr ? ratio->Scale(point.x - m_rcBox.left)
                                            : point.x - m_rcBox.left;
        // The boundary after k characters lies at the extent of the first k;
        // the nearest wins, the left one of two as near.
        const std::string characters = lineCharacters();
        int best = 0;
        int bestDistance = std::abs(offset);
        for (std::size_t k = 1; k <= characters.size(); ++k) {
            const int distance =
                std::abs(dc.GetTextExtent(std::string_view(characters).substr(0, k)).cx - offset);
            // With boundaries at 0, 10 and 18 and an offset of 14, the distances are 14, 4 and 4;
            // the strict comparison keeps k = 1, so the place becomes 3.
            if (distance < bestDistance) {
                best = static_cast<int>(k);
                bestDistance = distance;
            }
        }
        m_nLineCaret = 2 + best;
    }
    ClampCaret();
    return m_nCaret != before;
}

void CTextEditor::MeasureCaret(CDC& dc)
{
    ClampCaret();
    const std::string characters = lineCharacters();
    const LSize extent = dc.GetTextExtent(
        std::string_view(characters).substr(0, static_cast<std::size_t>(m_nLineCaret - 2)));
    m_nCaretX = extent.cx;
    // At the line's start the measured prefix is empty and may have no height, so a space supplies
    // it.
    m_nCaretHeight = extent.cy > 1 ? extent.cy : dc.GetTextExtent(" ").cy;
}

void CTextEditor::ShowCaret(CDC& dc, bool show, const CScaleRatio* ratio)
{
    if (!show) {
        m_rcCaret = LRect{};
        return;
    }
    MeasureCaret(dc);
    SPoint corner{m_rcBox.left + m_ptOrigin.x, m_rcBox.top + m_ptOrigin.y};
    if (ratio != nullptr)
        corner = ratio->ScalePoint(corner.x, corner.y);
    // The caret's offset was measured in the DC's font, so it is added after the page-unit corner
    // has been scaled.
    corner.x += m_nCaretX;
    corner = dc.LPtoDP(corner);
    m_rcCaret = {corner.x, corner.y, corner.x + 1, corner.y + m_nCaretHeight};
}
