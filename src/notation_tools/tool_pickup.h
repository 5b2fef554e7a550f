#pragma once
// The clicks that insert nothing: Ctrl+click picks up the palette tool (with
// its modifiers) that would make the record under the mouse, so the user can
// go on entering more of the same; a click with no tool makes the clicked
// chord current and places the clicked record again by its kind.

#include "platform/rect.h"

class CScore;

// Makes the tool of the record under the page point (cursor 0's stave)
// current, with the beam, dot and grace modifiers of a stem, and switches
// to Insert mode. The values a tool takes from the record go to the editor
// state (a multi-measure rest's count, a free time signature, a custom
// rhythmic group) or, for a chord diagram, to the score's next diagram. 1
// for a record of a kind it knows (also when a chord gave nothing to pick),
// 0 otherwise, nothing changed.
int PickToolFromObject(CScore& score, SPoint page);

// A click without a tool: the record under the point (a stem preferred)
// becomes current in cursor 0 with its chord, stem and note; while hidden
// symbols are edited its symbol's hidden bit is toggled, else it is placed
// again by its kind at its stored x (a chord laid out again in one stave
// edit). The redraw scope: 4, or 0 for nothing under the point or a kind
// that is not placed; -1 when `buttonStillDown` is false (the press ended
// before the click was handled).
int OnClickWithoutTool(CScore& score, SPoint page, bool buttonStillDown);
