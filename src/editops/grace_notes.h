#pragma once
// Grace notes: a stem (with or without a head) added to the grace chord
// before a chord on cursor 0's stave, or to a new grace chord.

#include "store/score_tree.h"

// The new stem's bytes: its note value code, its dots byte, its flag nibble
// (0x02 beamed, 0x04 down, 0x08 up) and, when beamed, its beam byte.
struct GraceStem {
    std::uint8_t m_bValue = 0;
    std::uint8_t m_bDots = 0;
    std::uint8_t m_bFlags = 0;
    std::uint8_t m_bBeams = 0;
};

// Adds a grace stem at the page point. The first chord-level record at or
// right of the point's x must be a chord or a grace chord. When the point
// lies in the catch box of that record (its box reaching from two stave
// heights above the stave to three below) and it is a grace chord, the stem
// joins it; else when it lies in the catch box of the record before, a grace
// chord, it joins that one; else a new grace chord is made at the point's x.
// The stem takes its place among the chord's stems (SeekStemInsertPos) with
// a box 8 units square around the point, voice 0, and a "beam" after it
// when beamed; with `withHead` a head at the point's staff position
// (velocity 85) follows and the heads are placed. The chord is marked for
// layout and its measure's MIDI refreshed. The chord's offset, or -1 with
// nothing changed.
int InsertGraceNoteAt(ScoreContext* context, SPoint page, const GraceStem& stem, bool withHead);
