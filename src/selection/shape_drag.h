#pragma once
// One step of an Edit Shape drag: the held object, or its held handle,
// follows the pointer, kept within its limits.

#include "platform/rect.h"

class CEditScore;
class CStaffMetrics;

// Moves what the shape state holds to the page point (x, y) from the last
// point: a chord sideways between its neighbours (`clamped` set when held
// back), a tie or slur up and down or by a control point (its ends swapping
// when they cross), a trill or hairpin whole or by an end (a trill never
// narrower than its glyph, a hairpin turning over when its point crosses its
// open end), a barline sideways in every stave of its system, a beam's or
// tuplet bracket's end up and down, a clef or signature sideways, a tuplet
// up and down, anything else freely. 1 with `redraw` the area to repaint
// (page coordinates) and the point kept as the last; 0 when nothing moved.
int ShapeDrag(CEditScore& score, int x, int y, LRect& redraw, const CStaffMetrics& metrics,
              bool& clamped);
