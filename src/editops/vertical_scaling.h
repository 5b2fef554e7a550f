#pragma once
// Vertical scaling of a stave's records after the stave got taller (or
// shorter): boxes, anchors and control words scaled by the ratio of the new
// height to the old, every product truncated toward zero into 16 bits.

#include "store/score_tree.h"

#include <cstdint>

// Scales one record of the stave (kinds 1 to 30; others are left alone).
// `chord` is the chord the record belongs to, or null; a stem needs it.
// `staveWidth` keeps a barline's anchor inside the stave.
void ScaleRecord(int staveWidth, std::uint8_t* record, const std::uint8_t* chord, double ratio);

// Scales every record of cursor 0's stave after its height H grew by n:
// the ratio is H / (H - n); nothing happens when H - n <= 0. Ties are laid
// out again between their notes' anchors.
void ScaleStaveVertically(ScoreContext* context, int n);
