#pragma once
// CProgramViewEdits: the editing the score view reaches through its seams
// (view/ui/view_edit_seams.h), as the program makes it: the five drag
// records (a rest, a note head or the marked notes of a system; a chord
// diagram; a text; a lyric line; the title block), the marking of the notes
// a span tool joins, the articulation tool at a press, the paste that
// Edit > Paste arms for a click, and the lyric typing.

#include "editing/box_drags.h"
#include "editing/header_drags.h"
#include "editing/note_drag.h"
#include "view/ui/view_edit_seams.h"

class CProgramViewEdits final : public IViewEditSeams
{
public:
    CProgramViewEdits();

    int BeginDrag(ViewDrag kind, CScore& score, SPoint scorePoint, SPoint edit,
                  int keyFlags) override;
    bool IsDragActive(ViewDrag kind) const override;
    int MoveDrag(ViewDrag kind, CScore& score, SPoint point, LRect& redraw) override;
    int EndDrag(ViewDrag kind, CScore& score) override;

    int MarkSpanNote(CScore& score, SPoint edit, LRect& rect) override;
    // The articulation tool at a press.
    int ApplyArticulation(CScore& score, SPoint edit) override;
    SelectionChange PasteAtClick(CEMFDoc& doc, SPoint score, bool replace) override;
    // The lyric typing (notation_tools/lyric_typing.h) on cursor 0.
    int OnLyricKey(CScore& score, int key, int isChar, unsigned modifiers) override;
    void UpdateLyricLayout(CScore& score, int record) override;

    // The records, in the order the view keeps them.
    const CNoteDrag& NoteDrag() const { return m_noteDrag; }

private:
    CNoteDrag m_noteDrag;
    CChordDiagramDrag m_chordDiagramDrag;
    CTextDrag m_textDrag;
    CLyricLineDrag m_lyricLineDrag;
    CTitleDrag m_titleDrag;
};
