#pragma once
// Room after a sign: a clef, key or time signature placed mid-measure may
// now reach into the chord or barline after it.

#include "store/score_tree.h"

// After the sign that is cursor 0's current record was placed: when its box
// reaches into the chord, grace chord or barline that follows it in the
// stave, the records from that one on are moved right so that it starts
// where the sign ends (records farther right move less, down to nothing at
// the stave's end, so nothing leaves the stave). A sign followed by nothing
// but the stave end, or clear of what follows, changes nothing. The overlap
// room was made for (a record near the stave's end moves only as far as the
// stave allows); 0 when nothing moved, -1 below a stave. Cursor 0's current
// record is again the sign.
int MakeRoomForSign(ScoreContext* context);
