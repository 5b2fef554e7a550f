#pragma once
// The sides of the stem a stem's note heads stand on, and their dots set
// apart so that no two share a space.

#include "store/score_tree.h"

#include <cstdint>
#include <vector>

// Places the heads of the cursor's current stem: from the stem's far end, a
// head less than a step from the last head on the normal side (left of an up
// stem, right otherwise) goes to the other side, any other to the normal
// side. With dots, every head's dot offset becomes 6 and the heads go
// through StaggerDots together, so that a run pushed down also moves a head
// just below it. 1, or 0 when the cursor is
// not at a stave or the current stem has no heads.
int PlaceNoteHeads(ScoreContext* context, int cursor);

// The staff position of the space a head's dot stands in: a head in a space
// keeps its own space, a head on a line the space above, and each unit of
// the dot offset above or below 6 moves the dot one space up or down.
int DotSpaceOf(int position, int dotOffset);

// The dot offsets of heads given from the highest down: the highest keeps
// its own space and each lower head takes the highest space below the ones
// taken that is not above its own, so runs of adjacent heads alternate down
// and heads apart keep offset 6. Offsets stay within 0..6: no two dots share
// a space while no head needs more than 6 moves down (any run of up to 12
// adjacent heads).
std::vector<int> StaggerDots(const std::vector<int>& positionsHighestFirst);
