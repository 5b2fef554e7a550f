#pragma once
// The press of the left button in Edit Shape mode: which object of cursor
// 0's stave is grabbed, whole or by one of its handles, and the undo
// snapshot the drag is recorded in.

#include "platform/rect.h"

class CEditScore;
class CStaffMetrics;

// Grabs the object under the page point (x, y): first a tie or slur by a
// control point or its curve, then in stream order a line symbol or mark, a
// hairpin by a corner, its point or a line, a trill by an end or whole, a
// tuplet bracket's end (not with flat brackets), a beam's end, a chord by its
// stem (not within two spaces of a beam), a sign or text inside its box, and
// last a tuplet as a box. The shape state then holds the object, its box and
// kind, and an undoable edit is open: of the whole score for a barline in a
// system whose glissandos leave it, of the system for another barline, else
// of the stave. The boxes looked at join `redraw` (page coordinates).
// Nonzero when an object is held; 0 when shape editing is not armed or
// nothing was found (no edit opened).
int ShapeHitTest(CEditScore& score, int x, int y, LRect& redraw, const CStaffMetrics& metrics);
