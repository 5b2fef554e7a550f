#pragma once
// The editing operations' ways to the score object of a version: each finds
// the object of the version it is given and forwards to it, answering as
// stated when there is none (a null version has none: the current score is
// never taken in its place).

#include "store/score_tree.h"

#include <cstdint>

// Removes the glissando link of the stem at `offset` of the cursor's stave
// and its partner's, without a MIDI refresh. Nothing without a score object
// or without a stem at the offset.
void RemoveGlissandoAt(ScoreContext* context, int cursor, int offset);

// The score's repair pass over its glissando links at a level code (32
// every score part, 64 cursor 0's score part, 128 its page, 256 its
// system): the broken links of every stave below that node are cleared and
// cursor 0 is put back; the result of putting it back goes into the delete
// tool's answer. The pass is the layout's, reached through the installed
// placement: 0 without a score object or a placement.
int ScorePassAtLevel(ScoreContext* context, int level);

// The smallest location code of a glissando partner among the row's linked
// single-note stems (256 same stave, 128 neighbouring system, 64
// neighbouring page): it tells the delete tool that a link reaches another
// system or page. Through the installed placement; 0 without a score
// object, a placement or a link.
int MinGlissandoPartnerCode(ScoreContext* context, int row);

// The packed position of the cursor (MakeScorePos); -1 without a score
// object.
std::int64_t GetScorePosOfContext(ScoreContext* context, int cursor);

// The position of the same staff (of the same part with `matchPart`) in the
// next system, across pages, written to `out` and selected in the cursor
// (-1: the work cursor, put back afterwards): 1, 0 at the end of the score
// part or when no entry matches, -1 without a score object.
int StepScorePos(ScoreContext* context, int cursor, ScorePos position, ScorePos* out,
                 bool matchPart);
