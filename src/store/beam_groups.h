#pragma once
// Beam groups: the stems joined by one beam. A group is one "beam" record
// after its first stem and one "bea~" continuation after each further stem,
// all with the group's id and stem count; the continuations carry their
// index, 1 .. count - 1 in stream order.
//
// Each operation works on the stave selected in the cursor and saves the
// cursor's selection and iteration at the start and puts them back at the
// end. Records are named by offset: the extensions replace records, and an
// address into the stream would not survive that.

#include "store/score_tree.h"

#include <cstdint>

// Renumbers the group whose "beam" record is at the offset: every "bea~" of
// its id gets the group's count and its index; the beam's box runs from the
// stem before it to the group's last stem; barlines between two stems of the
// group are marked in both stems (byte 31: low nibble 0x0F in the first,
// high nibble 0xF0 in the second) and the marks of stems without one between
// them are cleared; the inner stems' beam counts are completed from each
// other. False when no "beam" lies at the offset.
bool RenumberBeamGroup(ScoreContext* context, int cursor, int beam);

// Among the stems of the chord at `chord`, the one a new beamed stem joins:
// one beamed (byte 20 not 0) in the new stem's direction whose voice is not
// excluded, whose head end lies nearest the new stem's box bottom (the first
// on equal distances). Its offset, -1 when none.
int ChooseBeamPartner(ScoreContext* context, int cursor, int chord, const int* excludedVoices,
                      int excludedCount, int newStem);

// After note insertion made a "beam" record at `beam` for the new stem at
// `stem`: joins the stem to the group of the nearest suitable stem of a
// following chord (before a barline with `stopAtBarline`), or makes its beam
// a group of one. False when the records are not there.
bool ExtendBeamForward(ScoreContext* context, int cursor, int beam, int stem, bool stopAtBarline);

// After a "bea~" record at `part` was made for the stem at `stem`, which has
// beams only toward the previous stem: joins it to the group of the nearest
// suitable stem of a preceding chord, or replaces the "bea~" by a "beam"
// that starts a group of one. False when the records are not there.
bool ExtendBeamBackward(ScoreContext* context, int cursor, int part, int stem, bool stopAtBarline);

// The stave's beam groups cut at its barlines: a group whose stems lie on
// both sides of a barline keeps those before it, and those after it become
// a group of their own (new id, beam byte 2). The stems on either side of
// the cut are marked as continuing (byte 31) and keep only their beam lines
// away from the barline. True when a group was cut.
bool FixStaffBeams(ScoreContext* context, int cursor);

// The reverse, for beams that may cross barlines: a group that starts right
// after a barline on a stem marked as continued, in the voice of a stem
// before the barline marked as continuing, joins that stem's group again;
// the two stems get back their beam lines toward each other. True when a
// group was joined.
bool MeasureBeamsCrossBarline(ScoreContext* context, int cursor);
