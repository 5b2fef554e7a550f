#pragma once
// The tools of the metronome mark, the line symbols (ottava lines,
// ritenuto, accelerando, decel., text crescendo and decrescendo) and the
// one-glyph marks (bowings, breath mark, pedal marks, rehearsal marks), and
// the journal choice of the sign tools. Each tool is one undoable edit of
// cursor 0's stave, committed when it changed something and rolled back
// otherwise, followed by the refresh of the score's MIDI from that stave.
//
// `rect` is the click point (its left and top) or the dragged rectangle in
// page units, cursor 0 already on the stave under it. The answer is the
// redraw scope: 0 nothing (the edit rolled back), 1 the record, 2 its stave,
// 3 its system.

#include "platform/rect.h"

#include <cstdint>

class CScore;
class IToolServices;

// The metronome mark under `mode`, one edit-mode value: Insert (the Tempo
// dialog preset from the score's tempo and beat), Change (the mark under the
// point through the dialog), Delete by Group and Edit Shape (the held mark
// put back into the row's order).
int EditMetronomeMark(CScore& score, IToolServices& services, std::uint32_t mode,
                      const LRect& rect);
// The same under the editor's current mode.
int ToolMetronomeMark(CScore& score, IToolServices& services, const LRect& rect);

// The line-symbol tool of the tool id: Insert and Change add a symbol over
// the row's marked chords unless one of the kind lies under the point.
int ToolLineSymbol(CScore& score, IToolServices& services, int tool, const LRect& rect);

// The mark tool of the tool id: Change gives the mark under the point the
// tool's subtype (a down bow becomes an up bow).
int ToolMark(CScore& score, int tool, const LRect& rect);

// Whether a clef, key or time signature at page x of the cursor's row needs
// only a system journal entry: the row's system is the score's last, or x
// lies left of the row's last record of the tag.
bool IsLeftOfLastSign(CScore& score, int cursor, int x, std::uint32_t tag);
