/*
 * Connects the score's text editor with the edited record: typed text goes into the record and is
 * measured again, and a recorded pointer position becomes a caret position through the record's
 * own font. Both paths first select the edited stave position and give up if the score refuses it.
 */
#include "view/ui/view_text_services.h"

#include "notation_tools/lyric_typing.h"
#include "store/text_cursor.h"
#include "store/text_styles.h"
#include "view/scaled_font.h"
#include "view/text_measure.h"
#include "vovdoc/score_object.h"

bool CViewTextServices::StoreEditedText()
{
    CTextEditor& editor = m_Interaction().TextEditor();
    if (!editor.IsEditing() || editor.m_bLyricMode)
        return false;
    if (m_Score.SelectScorePos(0, editor.m_dwStavePos) == kPosRefused)
        return false;
    CTextCursor text(&m_Score, 0, editor.m_nObject);
    text.SetText(editor.m_Text.GetText().c_str());
    // Measured after SetText, so that the layout follows the new text.
    MeasureTextRecord(m_Score, 0, editor.m_nObject);
    return true;
}

void CViewTextServices::EndTextEdit()
{
    ::EndTextEdit(m_Score);
}

void CViewTextServices::ReloadToolCursor()
{
    if (m_ReloadCursor)
        m_ReloadCursor();
}

bool CViewTextServices::CaretToRecordedPoint(CDC& dc, const CScaleRatio* ratio)
{
    CTextEditor& editor = m_Interaction().TextEditor();
    if (!editor.IsEditing() || editor.m_bLyricMode ||
        m_Score.SelectScorePos(0, editor.m_dwStavePos) == kPosRefused)
        return false;
    const CTextCursor text(&m_Score, 0, editor.m_nObject);
    const TextStyle* style = text.GetTextFont();
    if (style == nullptr)
        return false;
    CFont font;
    if (!font.CreateFontIndirect(MakeScaledFont(style->m_Font, m_Score.GetContext(), 0, dc, ratio)))
        return false;
    // `font` is declared before `selected`, so the selection ends before the font is destroyed.
    const CSelectObject<CFont> selected(dc, &font);
    return editor.CaretFromPoint(dc, ratio);
}
