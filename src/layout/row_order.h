#pragma once
// The left-to-right order of a staff row's records, which drawing, hit
// testing, playback conversion and editing walk: the x a record is ordered
// by, and the move of one record to its place.

class IScoreHost;

// The x by which the row orders the record at the offset: box right for an
// end part ('-', but not "slu-"); for a '^' part its position word plus the
// box left of its group's first record (`pedalStart`, a "ped^"'s "pedd", when
// not negative); box left plus anchor offset for every other record. With
// `chordsByRight` a chord is ordered by its box right. -1 without a record.
int RowKeyX(IScoreHost& score, int row, int offset, int pedalStart = -1,
            bool chordsByRight = false);

// Moves the record at the offset of the row's stave to its place in the
// row's order. The leading clef, key and time signature, "sbeg", "send" and
// '~' parts are passed over; a chord moves past as one block with its parts.
// A record whose x equals another's goes after it. An arpeggio and every
// part record other than a "ped^" whose `startOffset` is its "pedd" are
// refused (-1), as is an offset of -1. When the record moved and
// `refreshMidi` is set, the MIDI of the score is converted again from the
// row's staff. The record's new offset when it moved, else 0.
int SortObjectIntoRow(IScoreHost& score, int row, int offset, int startOffset, bool refreshMidi);
