#pragma once
// CProgramViewEdits: the editing the score view reaches through its seams
// (view/ui/view_edit_seams.h), as the program makes it: each new view's own
// drag records (CProgramViewDrags), the marking of the notes a span tool
// joins, the articulation tool at a press, the paste that Edit > Paste arms
// for a click, and the lyric typing. It keeps no state of a view or score.

#include "view/ui/view_edit_seams.h"

class CProgramViewEdits final : public IViewEditSeams
{
public:
    std::unique_ptr<IViewDrags> MakeViewDrags() const override;

    int MarkSpanNote(CScore& score, SPoint edit, LRect& rect) override;
    // The articulation tool at a press.
    int ApplyArticulation(CScore& score, SPoint edit) override;
    SelectionChange PasteAtClick(CEMFDoc& doc, SPoint score, bool replace) override;
    // The lyric typing (notation_tools/lyric_typing.h) on cursor 0.
    int OnLyricKey(CScore& score, int key, int isChar, unsigned modifiers) override;
    void UpdateLyricLayout(CScore& score, int record) override;
};
