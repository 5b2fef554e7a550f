#pragma once
// The horizontal limits of an object dragged in Edit Shape mode: a chord,
// clef or signature stays between its neighbours, a text keeps its left edge
// inside the staff, and anything else stays within the staff's width.

#include "platform/rect.h"

class CEditScore;

// Whether the held object's present box (cursor 0's stave) is allowed; when
// not, `correction` receives the move (dx, dy) that brings it back: one unit
// clear of the neighbour it overlaps, or back to where the drag started when
// the neighbour reaches even beyond that. 1 when allowed.
int CheckDragLimits(CEditScore& score, SPoint& correction);
