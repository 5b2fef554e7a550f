/*
 * Gives the symbol tools their view of the editor's mode word, read afresh on each call, and the
 * follow-ups on cursor 0's stave: hiding a record and refreshing MIDI.
 */
#include "notation_tools/tool_edit.h"

#include "editing/edit_mode.h"
#include "layout/symbol_placement.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

namespace tool_edit
{

std::uint32_t ToolMode()
{
    return EditModeWord() & kToolModeMask;
}

bool EditingHiddenSymbols()
{
    return (EditModeWord() & kModeHiddenSymbols) != 0;
}

void HideWhileEditingHidden(CScore& score, int offset)
{
    if (EditingHiddenSymbols())
        SetObjectHidden(score, 0, offset, 1);
}

std::uint32_t TagOfRow(const KindRow& row)
{
    return TagOfRecord(row.m_szTag);
}

void RefreshMidiFromCursor0(CScore& score)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    // The start point is read from cursor 0 now, so it must still stand on the edited stave.
    link->RefreshMidiFrom(score.GetContext(), 0, score.GetStaveIndex(0), score.GetSystemIndex(0),
                          score.GetPageIndex(0), score.GetScorePartIndex(0));
}

} // namespace tool_edit
