#pragma once
// The mouse tools that work on single note heads: the Cluster tool (and any
// click in the note sub-mode) adds a head to a chord, drags one to a new
// pitch or deletes it; the accidental tools give the head under the click an
// accidental, or failing a head, the trill or ornament there. Each click is
// one undoable edit; a refused click leaves the stave's bytes and the
// journal as they were. The handlers answer a redraw scope.

#include "platform/rect.h"

class CScore;
struct ToolViewExtras;

// The Cluster tool (16409) from the rectangle's first corner to its second:
// a drag in Change moves the head there. Nothing on a staff whose notes sit
// on its lines only.
int OnNoteHeadTool(CScore& score, const LRect& rect, const ToolViewExtras& extras);

// The accidental code of a tool 16416..16420 ("Sharp" 0x80, "Double Sharp"
// 0xC0, "Flat" 0x20, "Double Flat" 0x30, "Natural" 0x08), with 0x04 when the
// "Parenthesis" tool is on; 0 for any other tool.
int AccidentalOfTool(int tool, bool parenthesis);

// The accidental tools at the rectangle's first corner.
int OnAccidentalTool(CScore& score, int tool, const LRect& rect);

// The arpeggio tool (16556): Insert puts an arpeggio over the chords the
// gesture marked (an arrow down when the gesture went down, hidden while
// hidden symbols are edited); at the rectangle's first corner Change fits
// the arpeggio there to its chords again and relinks its halves, Delete by
// Group deletes it with its other half; Edit Shape relinks the arpeggio
// whose shape is held. 3 when the other stave changed too, 0 when refused
// (nothing is left changed).
int OnArpeggioTool(CScore& score, const LRect& rect);
