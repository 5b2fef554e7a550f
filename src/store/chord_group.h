#pragma once
// The extent of a chord group in an object stream.
//
// A chord ("vrte" or "grcn") is followed by an optional "arpg", then its
// stems; each stem by its attachments ("beam", "bea~", "tupl", "tup~", "tieb",
// "tie-") and, when it has notes, its note heads ("not~"), each head by its
// own tie records ("tieb", "tie-").
//
// Every size is measured within the `available` bytes that follow the record
// and never reaches past them; a record whose size byte would is not counted.

#include "store/vov_object.h"

#include <cstdint>

// Whether the record is a chord: "vrte" or "grcn". The two tags compared as
// values, without looking the record's type up: every step of a row's walks
// asks this.
inline bool IsChordRecord(const void* object)
{
    if (object == nullptr)
        return false;
    const std::uint32_t tag = TagValue(static_cast<const char*>(object));
    return tag == TagValue("vrte") || tag == TagValue("grcn");
}

// A "not~" with the tie records that directly follow it; 0 for any other
// record.
int NoteSizeWithTies(const std::uint8_t* note, int available);

// A "stem" with its attachments and, when its note count is not 0, its
// notes; 0 for any other record.
int StemGroupSize(const std::uint8_t* stem, int available);

// Where the first stem group of a chord follows it: the length of the chord
// record and its "arpg" records; 0 when the chord record does not lie whole
// within `available`.
int ChordStemsStart(const std::uint8_t* chord, int available);

// Length of the chord group that starts at `chord`: the chord, its "arpg"
// records, and each consecutive stem group. The stepping of the object
// streams also asks it for records that are no chord, and gets their own
// size byte.
int GetChordSize(const std::uint8_t* chord, int available);
