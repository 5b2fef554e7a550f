#pragma once
// The staff symbol tools: repeat signs, tempo words, dynamics marks, trills,
// hairpins, slurs and pedal lines, each inserted, changed, deleted or put
// back into its row after an Edit Shape drag on cursor 0's stave, as one
// undoable snapshot of that stave that is rolled back when nothing changed.
//
// Points and rectangles are page units of the current score part, cursor 0
// already on the stave under them. A dragged rectangle keeps the direction
// of the drag (top the press, bottom the release). The answer is the redraw
// scope: 0 nothing, 1 the record, 2 its stave, 3 its system, 4 the view.

#include "platform/rect.h"

class CScore;
struct ToolViewExtras;

// A repeat sign of the repeat table: centred on the barline near the click,
// 3 spaces above the staff and lifted clear of what it would cover (only on
// a system's first stave); "Repeat last measure" centred in its measure.
int OnRepeatSignTool(CScore& score, int tool, SPoint page);
// A tempo word, Lento .. Prestissimo; every change brings the tempo
// controller's notice.
int OnTempoWordTool(CScore& score, int tool, SPoint page, const ToolViewExtras& extras);
// A dynamics mark of the dynamics table; a sforzato or sforzando only in
// front of a stem's chord.
int OnDynamicsTool(CScore& score, int tool, SPoint page);
// A trill over the stems the rectangle starts on; `markKey` is the view's
// marking key, which places a trill or hairpin as typed from the keyboard.
int OnTrillTool(CScore& score, const LRect& drag, bool markKey);
// A crescendo (16504) or decrescendo (16505) hairpin with its velocities.
int OnHairpinTool(CScore& score, int tool, const LRect& drag, bool markKey);
// A slur curving below the notes when dragged downward, else above them.
int OnSlurTool(CScore& score, const LRect& drag, bool markKey);
// A pedal line (16534 with release points, 16535 without) over the
// rectangle.
int OnPedalTool(CScore& score, int tool, const LRect& drag);
