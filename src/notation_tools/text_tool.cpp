/*
 * Answers a click of the text tool by creating, opening, deleting or re-sorting a text object,
 * depending on the editor's mode. ToolText first ends any typing in progress, then hands Insert
 * and Change to insertText and openText and does the other two modes itself. Those two open an
 * edit on the shared interaction object that outlives the call, while deleting and re-sorting use
 * an edit local to their case. The interaction also remembers the mode before an insertion, which
 * lets a later click beside any text return to Insert.
 */
#include "notation_tools/text_tool.h"

#include "editing/edit_mode.h"
#include "layout/record_locators.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "notation_tools/tool_edit.h"
#include "view/scaled_font.h"
#include "view/text_measure.h"
#include "vovdoc/score_object.h"
#include "vovdoc/score_view.h"

#include <memory>

using namespace tool_edit;

namespace
{

constexpr int kSystemScope = 3;

} // namespace

int CTextTool::insertText(const LRect& rect)
{
    // The edit stays open while the new text is typed; the typing closes it.
    m_Interaction.TextEdit().Open(m_Score, kStaveEdit);
    // A plain click may give a rectangle without area, so it grows by one unit on each side: a
    // click at 100, 200 becomes 99, 199 to 101, 201.
    const LRect wider{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
    CTextCursor text(&m_Score, 0, -1);
    const int offset = text.Insert(wider, "");
    if (offset < 0) {
        // Nothing was created, so the edit is closed with false and the mode stays on Insert.
        m_Interaction.TextEdit().Close(false);
        return 0;
    }
    if (EditingHiddenSymbols())
        SetObjectHidden(m_Score, 0, offset, 1);
    // The mode must be remembered before the next line changes it, or openText would not find the
    // Insert bit it tests for.
    m_Interaction.RememberTextEntryMode(EditModeWord());
    SetEditModeWord((EditModeWord() & ~kModeInsert) | kModeChange);
    m_Services.ReloadToolCursor();
    const CTextCursor created(&m_Score, 0, offset);
    m_Interaction.SetTextCreated(true);
    m_Interaction.TextEditor().m_bLyricMode = false;
    m_Interaction.TextEditor().BeginEdit(m_Score.GetScorePos(0), offset, created.GetText(), 0);
    MeasureTextRecord(m_Score, 0, offset);
    if (IMidiLink* link = GetMidiLink(); link != nullptr)
        link->RefreshMidiMeasure(m_Score.GetContext(), 0, offset);
    return kSystemScope;
}

int CTextTool::openText(const LRect& rect, const CScaleRatio* ratio)
{
    CObjCursor at(&m_Score, 0, -1);
    const int offset = FindTextAt(at, {rect.left, rect.top});
    if (offset < 0) {
        // The switch back happens only if Insert was remembered. Forgetting it afterwards keeps
        // later clicks beside a text from switching again.
        if ((m_Interaction.TextEntryMode() & kModeInsert) != 0) {
            SetEditModeWord((EditModeWord() & ~kModeChange) | kModeInsert);
            m_Services.ReloadToolCursor();
            m_Interaction.ForgetTextEntryMode();
        }
        return kSystemScope;
    }
    // The edit stays open while the text is typed; the typing closes it.
    m_Interaction.TextEdit().Open(m_Score, kStaveEdit);
    const CTextCursor text(&m_Score, 0, offset);
    CTextEditor& editor = m_Interaction.TextEditor();
    m_Interaction.SetTextCreated(false);
    editor.m_bLyricMode = false;
    editor.BeginEdit(m_Score.GetScorePos(0), offset, text.GetText(), 0);
    MeasureTextRecord(m_Score, 0, offset);
    editor.SetClickPoint(rect.left, rect.top, true, 0);
    const TextStyle* style = text.GetTextFont();
    const std::unique_ptr<CDC> dc =
        m_Interaction.View() != nullptr
            ? m_Interaction.View()->GetClientDC()
            : nullptr;
    // Without a style or a window the text is still open for typing; only placing the caret by
    // measured text is skipped.
    if (style == nullptr || dc == nullptr)
        return kSystemScope;
    CFont font;
    if (font.CreateFontIndirect(
            MakeScaledFont(style->m_Font, m_Score.GetContext(), 0, *dc, ratio))) {
        // The selection ends with this block, before the font is destroyed, as GDI wants a font
        // out of the device context before it is deleted.
        const CSelectObject<CFont> selected(*dc, &font);
        editor.CaretFromPoint(*dc, ratio);
    }
    return kSystemScope;
}

int CTextTool::ToolText(const LRect& rect, const CScaleRatio* ratio)
{
    // Typing holds its own edit open, so it is ended before any case below opens another.
    m_Services.EndTextEdit();
    switch (ToolMode()) {
    case kModeInsert:
        return insertText(rect);
    case kModeChange:
        return openText(rect, ratio);
    case kModeDeleteGroup: {
        CUndoableEdit edit(m_Score, kStaveEdit);
        if (CTextCursor(&m_Score, 0, -1).DeleteTextAt(rect.left, rect.top) == 0) {
            edit.Cancel();
            return 0;
        }
        RefreshMidiFromCursor0(m_Score);
        return kSystemScope;
    }
    case kModeEditShape: {
        CUndoableEdit edit(m_Score, kStaveEdit);
        // No text is held, so there is nothing to put back in order and the edit is cancelled.
        if (m_Interaction.Shape().m_nHeldObject < 0) {
            edit.Cancel();
            return 0;
        }
        m_Score.SortObjectIntoRow(0, m_Interaction.Shape().m_nHeldObject);
        return kSystemScope;
    }
    default:
        return 0;
    }
}

void AssignRecordText(RecordText& record, const std::string* text)
{
    record.m_strText = text != nullptr ? *text : std::string();
}
