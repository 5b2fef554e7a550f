#pragma once
// Notes and rests put into a stave: a stem with a head or a rest at a point,
// as a new chord or a further voice of the chord there; a head added to a
// stem; a multi-measure rest across a system; a tie record after a note.
//
// Results are 16-bit: the offset of the chord changed (or the record made),
// -1 on failure, -2 where stated. Every operation ends with a MIDI refresh of
// the measure it changed. A refused operation leaves the stave as it was.

#include "store/score_tree.h"

#include <cstdint>

// Results besides an offset.
inline constexpr int kInsertRefused = -1;
inline constexpr int kInsertChordFull = -2;

// The stem a note entry makes.
struct NoteEntry {
    // Note value code; bit 7 makes a multi-measure rest across the system
    // instead (InsertMeasureRestAt with the dots byte as its byte).
    std::uint8_t m_bValue = 4;
    std::uint8_t m_bDots = 0;
    // Low nibble of the stem's flag byte: 0x02 beamed, 0x04 down, 0x08 up.
    std::uint8_t m_bFlags = 0;
    // A head at the point's staff position; false: a rest.
    bool m_bNote = true;
    // Beam counts (low nibble toward the next stem, high toward the
    // previous); kept only when beamed.
    std::uint8_t m_bBeams = 0;
    // Bit 7: the stem goes among the chord's stems by the point
    // (SeekStemInsertPos); otherwise after its last stem.
    std::uint8_t m_bPlacement = 0;
    // A beamed stem joins the beam groups of its neighbours.
    bool m_bBeamLink = false;
    // A chord the caller knows lies before the point in the stave (one its
    // earlier stems went into, say), -1 for none: the look for the chord
    // before the point walks on from it instead of from the stave's start,
    // and leaves cursor 0 as the walk from the start does.
    int m_nChordBefore = -1;
    // Joins a chord only as another voice: a stem going up where the
    // chord's stems go down, or down where they go up; a rest only clear of
    // the heads of a chord whose stems all go one way, on their other side
    // (above heads whose stems go down, below heads whose stems go up). A
    // stem without a direction, one going the way of a stem of the chord,
    // or a rest among or on the stems' side of the heads is refused there
    // (-1), as a voice limit refuses it; so is a whole note, and any stem
    // or rest at a chord holding one (a whole note draws no stem line to go
    // either way). A rest above heads whose stems all go up and more than a
    // head's width right of the chord's left edge (past the stem line, where
    // the chord reaches only through a second's head right of the stem)
    // follows the chord as a new chord of its own.
    bool m_bOtherVoiceOnly = false;
};

// Inserts one stem at the page point of cursor 0's stave: into the chord
// whose band (its extent, from two stave heights above the stave to three
// below) the grown point meets, the chord before it, or a new chord at the
// point's x. Refused (-1) outside the system, in a measure with a
// multi-measure rest or the repeat-last-measure sign, by a grace chord in
// the band, by a score part's voice limit (which then marks bit 7 of the
// limit byte) or where the stem has no place; -2 when the chord has four
// stems. The chord's offset; the new stem is left current in cursor 0.
int InsertNoteAt(ScoreContext* context, SPoint page, const NoteEntry& entry);

// Inserts a one-stem rest chord whose stem's word 16 is `restCode` into
// every stave of cursor 0's system, in the middle of the measure at the page
// point's x (the same x in all), after checking that each measure holds
// nothing but markings; `byte`'s low byte sets the chord left of that x.
// The measures are numbered again. The first stave's chord offset; -1 with
// nothing inserted when a stave refuses.
int InsertMeasureRestAt(ScoreContext* context, SPoint page, int restCode, int byte);

// Adds a head at the page point's staff position to the stem of the chord
// there (FindChordStemAt), measured in the neighbouring stave when the point
// lies in it. Refused (-1) for a stem with eight heads or one at that
// position, or, with a nonzero `valueFilter`, a stem of another value or
// without heads. The chord's offset.
int AddNoteToChordAt(ScoreContext* context, SPoint page, int valueFilter);

// Inserts a zeroed record of `size` bytes and the object type right after
// the note (the head under the page point, or the "not~" at `noteOffset`)
// and the tie records already following it, in cursor 0's stave of the
// score version `context`. The new record's offset; -1 when no
// note is there or the stave cannot grow.
int InsertTieAfterNoteAt(ScoreContext* context, SPoint page, int size, int type);
int InsertTieAfterNote(ScoreContext* context, int noteOffset, int size, int type);
