#pragma once
// Linking a record just inserted into a stave to the MIDI event of the
// measure mark that follows it.

#include "store/score_tree.h"

#include <cstdint>

// Walks the records of the cursor's stave after `record` (which lies in that
// stave's stream) and copies the link value, the word at byte 16, of the
// first barline, arpeggio, stave-begin or stave-end record it meets into
// `record`; returns that record's offset. When the walk finds none, or the
// cursor is not at a stave holding `record`, the record's link becomes 0 (if
// it lies in the stream) and -1 is returned.
int UpdateObjectLinks(ScoreContext* context, int cursor, std::uint8_t* record);
