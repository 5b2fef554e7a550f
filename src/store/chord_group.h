#pragma once
// The extent of a chord group in an object stream.
//
// A chord ("vrte" or "grcn") is followed by an optional "arpg", then its
// stems; each stem by its attachments ("beam", "bea~", "tupl", "tup~", "tieb",
// "tie-") and its note heads, each head by its own tie records.

#include <cstdint>

// Whether the record is a chord: "vrte" or "grcn".
bool IsChordRecord(const void* object);

// Length in bytes of the chord group that starts at `chord`, measured within
// the `available` bytes that follow it; the record's own size for anything
// that is not a chord.
int GetChordSize(const std::uint8_t* chord, int available);
