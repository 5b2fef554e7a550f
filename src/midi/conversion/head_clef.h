#pragma once
// The clef and key signature a note head sounds under: those of its
// column, or, for a head drawn on the stave above or below its stem's
// (note byte 10, bits 5 and 4), those in force on that stave where the
// head is drawn, as a reader of the page takes them.

#include "midi/conversion/note_emission.h"

#include <cstdint>

struct NoteRecord;

struct HeadClef {
    int clef = 0;
    int key = 0; // sharps above 0, flats below
};

// The clef and key in force at x (page units) on a stave whose stream is
// `stream` and whose left edge is at `staveLeft`: `start`, changed by each
// clef and key signature in stream order until the first chord, barline,
// clef or key signature that starts right of x.
HeadClef ClefInForceAt(const std::uint8_t* stream, int staveLeft, int x, HeadClef start);

// The clef and key of `note`, a head of a chord of `column`. A head drawn
// on a neighbouring stave takes that stave's clef and key where its chord
// stands: from that staff's measure event covering the chord's start and
// from the signs its stream has before the chord (read in a cursor other
// than the conversion's, whose position is given back). A head whose
// neighbour the system lacks keeps its column's.
HeadClef ClefOfHead(const StemEmission& emission, const ChordColumn& column,
                    const NoteRecord& note);
