#pragma once
// Tuplets a page plays without printing them: after the first sextuplets or
// triplets of a piece are marked, engravers leave the number off the beam
// groups that follow, and the measure's time alone says that such a group of
// six sixteenths (or three eighths) fills one beat. Read at their written
// values these groups overflow the measure, and every later chord of the
// measure sounds late. A measure of one voice whose written values exceed its
// time signature is read again with whole beam groups of one value (and the
// rests of that value beside them) that last one and a half beats taken as
// tuplets filling one beat;
// when that fills the measure exactly, those groups become tuplets of the
// score, hidden as the page prints no number.

#include "store/score_tree.h"

#include <vector>

// One chord of a measure as the implied tuplets read it.
struct MeasureEvent {
    int written = 0;       // its written value with dots, in units of 1/210 tick
    int played = 0;        // what it lasts: its written value scaled by a tuplet it is in
    int beam = 0;          // the id of its beam group; 0 when unbeamed
    bool rest = false;     // a stem without heads
    bool inTuplet = false; // a member of a tuplet the score holds already
};

// A run of a measure's events (indices, both included) read as one tuplet
// of the ratio actual:normal.
struct ImpliedTuplet {
    int first = 0;
    int last = 0;
    int actual = 3;
    int normal = 2;
};

// The tuplets that make the events fill `measureUnits` exactly, each a whole
// beam group with the rests right before or after it, all of one written
// value, starting on a beat or
// half beat (of `beatUnits`) and written one and a half of them long (two
// such spans when the group holds two tuplets); none when the events fit
// as written, or no such reading fills the measure.
std::vector<ImpliedTuplet> FindImpliedTuplets(const std::vector<MeasureEvent>& events,
                                              int measureUnits, int beatUnits);

// Every measure of the score part (cursor 0 is used and left reset) read for
// implied tuplets and given them; the number of tuplets made.
int ImplyTuplets(ScoreContext* context, int scorePart);
