#pragma once
// Measures of a stave: raw steps over its records, the measure that holds a
// record or an x, the MIDI time of a position, and the numbering of the
// measures of a score part into its barlines.

#include "store/score_tree.h"

#include <cstdint>

// Steps `offset` over one record of the stave block (by its size byte) and
// returns the record reached. Past the last object `offset` becomes the last
// object's and null is returned; an offset already beyond the last object
// restarts at 0 and returns the first object.
std::uint8_t* NextRawObject(std::uint8_t* staveBlock, int& offset);

// NextRawObject until an "arpg", "barl", "sbeg" or "send" record.
std::uint8_t* NextMeasureMark(std::uint8_t* staveBlock, int& offset);

// The last "barl", "sbeg" or "send" record from the first record up to the
// record at `offset` (or the end), whose offset is written back; -1 and null
// when the stream is empty.
std::uint8_t* FindMeasureStart(std::uint8_t* staveBlock, int& offset);

// The barlines around the stave x: the offset of the first barline right of
// x in the high 16 bits (the last object's when none) and that of the last
// barline at or left of x in the low 16 bits (0 when none); -1 without a
// stave.
int MeasureBoundsAtX(ScoreContext* context, int cursor, int x);

// The MIDI time of a record: for "barl", "sbeg" and "send" that of its linked
// event in the track of (score part, staff id); for a chord the measure's
// start time plus the chord's time (none when the start has none); -1
// otherwise.
std::int32_t ObjectTime(ScoreContext* context, const std::uint8_t* record, int scorePart,
                        int staffId, std::int32_t measureStart);

// The time of the first record from the cursor's current object on that has
// one (ObjectTime within the current measure); `link` gets the event handle
// of the next "arpg", "barl", "sbeg" or "send" record after it (0 when none,
// and 0 with -1 returned when no record has a time).
std::int32_t NextEventTime(ScoreContext* context, int cursor, std::uint16_t& link);

// Numbers the measures of every system of the score part on its first stave
// and writes the numbers (negative for a barline that starts no counted
// measure) and the barline's x into the barlines of every stave. Work cursor
// 3 is used and put back; the score's graphical controllers are told before
// and after. 1, or -1 when the score part, its first page or its first
// system cannot be selected.
int RenumberMeasures(ScoreContext* context, int scorePart);

// Recomputes the staff layout of a score part over all its pages and systems
// after a change that moves whole measures (a recognised page, whole or
// multi-measure rests pasted): the measures numbered again into every
// stave's barlines and the score's graphical controllers moved with them
// (RenumberMeasures). The staves stay where they stand: a recognised page's
// follow its scan. Result as RenumberMeasures'.
int RecalcPartStaves(ScoreContext* context, int scorePart);
