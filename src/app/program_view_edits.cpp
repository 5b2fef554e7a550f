#include "app/program_view_edits.h"

#include "editing/qt_score_clipboard.h"
#include "notation_tools/articulation_tool.h"
#include "notation_tools/lyric_typing.h"
#include "notation_tools/score_wide_edits.h"
#include "store/obj_cursor.h"
#include "view/ui/emf_view.h"
#include "vovdoc/commands/selection_delete_paste.h"
#include "vovdoc/score_object.h"

namespace
{

bool LeftButton(int keyFlags)
{
    return (keyFlags & MK_LBUTTON) != 0;
}

} // namespace

CProgramViewEdits::CProgramViewEdits()
{
    m_noteDrag.Reset();
    m_chordDiagramDrag.Reset();
    m_textDrag.Reset(ObjTag("text"));
    m_lyricLineDrag.Reset();
    m_titleDrag.Reset();
}

int CProgramViewEdits::BeginDrag(ViewDrag kind, CScore& score, SPoint scorePoint, SPoint edit,
                                 int keyFlags)
{
    const bool left = LeftButton(keyFlags);
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.Begin(score, edit, left);
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.Begin(score, edit, left);
    case ViewDrag::Text:
        return m_textDrag.Begin(score, edit, left);
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.Begin(score, edit, left);
    case ViewDrag::TitleArea:
        return m_titleDrag.Begin(score, scorePoint, left);
    }
    return 0;
}

bool CProgramViewEdits::IsDragActive(ViewDrag kind) const
{
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.IsActive();
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.IsActive();
    case ViewDrag::Text:
        return m_textDrag.IsActive();
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.IsActive();
    case ViewDrag::TitleArea:
        return m_titleDrag.IsActive();
    }
    return false;
}

int CProgramViewEdits::MoveDrag(ViewDrag kind, CScore&, SPoint point, LRect& redraw)
{
    switch (kind) {
    case ViewDrag::Change: {
        const int moved = m_noteDrag.Move(point);
        redraw = m_noteDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::ChordDiagram: {
        const int moved = m_chordDiagramDrag.Move(point);
        redraw = m_chordDiagramDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::Text: {
        const int moved = m_textDrag.Move(point);
        redraw = m_textDrag.RepaintRect();
        return moved;
    }
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.Move(point);
    case ViewDrag::TitleArea:
        return m_titleDrag.Move(point);
    }
    return 0;
}

int CProgramViewEdits::EndDrag(ViewDrag kind, CScore&)
{
    switch (kind) {
    case ViewDrag::Change:
        return m_noteDrag.End();
    case ViewDrag::ChordDiagram:
        return m_chordDiagramDrag.End();
    case ViewDrag::Text:
        return m_textDrag.End();
    case ViewDrag::LyricLine:
        return m_lyricLineDrag.End();
    case ViewDrag::TitleArea:
        return m_titleDrag.End();
    }
    return 0;
}

int CProgramViewEdits::MarkSpanNote(CScore& score, SPoint edit, LRect& rect)
{
    return ClickStemMark(score, edit, &rect);
}

int CProgramViewEdits::ApplyArticulation(CScore& score, SPoint edit)
{
    return ApplyArticulationAt(score, edit);
}

SelectionChange CProgramViewEdits::PasteAtClick(CEMFDoc& doc, SPoint score, bool replace)
{
    CQtScoreClipboard clipboard;
    return PasteFromClipboard(doc, clipboard, &score, replace);
}

int CProgramViewEdits::OnLyricKey(CScore& score, int key, int isChar, unsigned modifiers)
{
    return ::OnLyricKey(score, key, isChar != 0, modifiers);
}

void CProgramViewEdits::UpdateLyricLayout(CScore& score, int record)
{
    ::UpdateLyricLayout(score, 0, record);
}
