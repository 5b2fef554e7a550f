#pragma once
// Which part voices have notes: a voice of a part is used when a stave of
// that part counts stems in that voice. A stave's part is the part byte of its
// entry in the system's staff table (the master table for a system without
// one of its own).

#include "store/score_tree.h"

#include <cstdint>

// One mark per part and voice, 1 for a used voice.
using UsedVoiceTable = std::uint8_t[kMaxParts][kVoicesPerPart];

// The used voices of the staves of the system selected in the cursor; 0 (and
// an empty table) when the cursor has no system selected.
int GetUsedVoicesInSystem(ScoreContext* context, int cursor, UsedVoiceTable& used);

// The used voices of every stave of the score part selected in the cursor; 0
// (and an empty table) when the cursor has no score part selected.
int GetUsedVoicesInScorePart(ScoreContext* context, int cursor, UsedVoiceTable& used);

// The same for a score part at hand.
void CollectUsedVoices(const ScorePart& scorePart, UsedVoiceTable& used);
