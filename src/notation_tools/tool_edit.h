#pragma once
// What the symbol tools share: the mode word's parts they look at, and the
// MIDI refresh after a tool changed cursor 0's stave.

#include "store/score_host.h"

#include <cstdint>

class CScore;
struct KindRow;

namespace tool_edit
{

// The bits of the editor's mode word that choose what a tool does.
inline constexpr std::uint32_t kToolModeMask = 0x30bff8;
// Hidden-symbol editing: what a tool inserts is hidden at once.
inline constexpr std::uint32_t kModeHiddenSymbols = 0x10000;
// The stave snapshot every tool's edit takes.
inline constexpr int kStaveEdit = 512;
// Edits that reach further: the stave with the next system, the system, the
// whole score.
inline constexpr int kStaveGroupEdit = 256;
inline constexpr int kSystemEdit = 128;
inline constexpr int kScoreEdit = 32;

// The editor's mode word masked to the tool modes.
std::uint32_t ToolMode();
bool EditingHiddenSymbols();
// Hides the symbol of the record at the offset of cursor 0's stave while
// hidden symbols are edited, as everything a tool inserts then is.
void HideWhileEditingHidden(CScore& score, int offset);
// The four-character tag of a kind table's row.
std::uint32_t TagOfRow(const KindRow& row);
// Converts the score again into its MIDI document from cursor 0's stave on.
void RefreshMidiFromCursor0(CScore& score);

// Runs `edit` inside one snapshot of cursor 0's stave, committed when its
// result is not 0 and otherwise reverted: the stave goes back to the bytes
// it had, with no journal entry. The result.
template <typename Edit> int InStaveEdit(IScoreHost& score, Edit&& edit)
{
    CUndoableEdit journal(score, kStaveEdit);
    const int result = edit();
    if (result == 0)
        journal.Revert();
    return result;
}

} // namespace tool_edit
