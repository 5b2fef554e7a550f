/*
 * Forwards the score view's edits to free functions of the notation tools and the paste command,
 * adapting arguments where the two sides differ.
 */
#include "app/program_view_edits.h"

#include "app/program_view_drags.h"
#include "editing/qt_score_clipboard.h"
#include "notation_tools/articulation_tool.h"
#include "notation_tools/lyric_typing.h"
#include "notation_tools/score_wide_edits.h"
#include "vovdoc/commands/selection_delete_paste.h"
#include "vovdoc/score_object.h"

std::unique_ptr<IViewDrags> CProgramViewEdits::MakeViewDrags() const
{
    // Each call makes a new set of records owned by the caller, so two views do not share a drag.
    return std::make_unique<CProgramViewDrags>();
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
    // Without the leading :: the name would find this member, which accepts the same arguments,
    // and the call would recurse.
    return ::OnLyricKey(score, key, isChar != 0, modifiers);
}

void CProgramViewEdits::UpdateLyricLayout(CScore& score, int record)
{
    ::UpdateLyricLayout(score, 0, record);
}
