#pragma once
// Note entry with the mouse: the note and rest tools put a stem in, change
// it or delete it under the edit mode; the glissando tool links two single
// notes of a voice or unlinks them. Each click is one undoable edit; a
// refused click leaves the stave's bytes and the journal as they were.

#include "platform/rect.h"

#include <cstdint>

class CScore;
struct ToolViewExtras;

// A note or rest tool's row: its note value code (128 the multi-measure
// rest) and its glyph. A tool not in the table takes the first row.
struct NoteToolRow {
    int nValue;
    int nGlyph;
};
NoteToolRow LookupNoteTool(int tool);

// The modifier tools that shape a new stem.
struct NoteModifiers {
    bool bRightBeam = false;
    bool bMiddleBeam = false;
    bool bLeftBeam = false;
    // The Left Beam button is enabled at all (the beam tools count only then).
    bool bBeamsEnabled = false;
    bool bGrace = false;
    bool bDot = false;
    bool bDoubleDot = false;
};
// The modifiers as the editor state's tool table has them: on when both
// checked and enabled.
NoteModifiers CurrentNoteModifiers();

// What a note tool's click asks of the stem: its flag byte's low nibble
// (4 down or 8 up, with 2 beamed or 1 flagged; 0 for tools longer than a
// half note and for rests) and its beam counts (low nibble toward the next
// stem, high toward the previous).
struct NoteStemShape {
    int nFlags = 0;
    int nBeams = 0;
};
// `positionCode` is the staff position under the click (136 the top line,
// 131 a half space under the middle line of five); `flipOption` is the Flip
// Stem option of the edit-mode word; `lineOnly` a staff whose notes sit on
// its lines only, where the right button alone turns the stem down.
NoteStemShape ShapeNoteStem(int tool, std::uint32_t mode, const NoteModifiers& modifiers,
                            int positionCode, bool rightButton, bool flipOption, bool lineOnly);

// The staff position of a page y against cursor 0's stave for the stem
// direction: 128 the bottom line, half a space a step.
int StemDirectionPosition(CScore& score, int pageY);

// The note and rest tools (16400..16408, 16422..16431) at the rectangle's
// first corner. A redraw scope.
int OnNoteTool(CScore& score, int tool, const LRect& rect, const ToolViewExtras& extras);

// The glissando tool (16557) at the rectangle's first corner. A redraw
// scope: 2 for a link within the stave, 4 for one reaching another system.
int OnGlissandoTool(CScore& score, const LRect& rect);
