#pragma once
// The small operations the symbol editing rests on: stepping backwards,
// finding objects of a stave by x or by point, inserting a record at an x
// with a default box and deleting the record under a point.
//
// They work on the stave selected in the cursor and move its iteration.
// Records are returned by address (null for failure); offsets are signed
// 16-bit, -1 for failure. A chord-level object is one reached by NextChord:
// a chord with its whole group counts as one.

#include "store/backward_steps.h"
#include "store/object_at_x.h"
#include "store/score_tree.h"
#include "store/srect.h"

#include <cstdint>

// PrevChord until a notation object (type 0 to 15) is current; null when
// none lies before.
std::uint8_t* PrevNotationObject(ScoreContext* context, int cursor);

// NextChord, and again while the object reached is a marking (type 16 to 47)
// whose x is left of `x`; the object reached, null at the end.
std::uint8_t* SkipMarkingsBeforeX(ScoreContext* context, int cursor, int x);

// The first object from the stave's first whose box holds the stave-relative
// point (left <= x < right, top <= y < bottom) and which is no continuation
// or end part; made current. Null when none.
std::uint8_t* FindObjectAtPoint(ScoreContext* context, int cursor, SPoint point);

// The same over chord-level objects, for an object of the type (a type above
// 47 accepts any).
std::uint8_t* FindObjectOfTypeAtPoint(ScoreContext* context, int cursor, SPoint point, int type);

// On cursor 0 of the score version `context`: the record of the type under
// the page point; null when the cursor is not at a stave, nothing is there or
// the type differs.
std::uint8_t* GetObjectOfTypeAtPoint(ScoreContext* context, int type, SPoint page);

// Opens `size` zeroed bytes in front of the object FindObjectFromX finds at
// the stave x and writes the type's tag and size into them; a record with a
// box gets left x - g_nResUnit, right x + g_nResUnit, the stave's height and
// anchor dx g_nResUnit, so that its x is x. The record (current), or null
// when the cursor is not at a stave, nothing is found at x or the stave
// cannot hold it. Every caller passes the type's own size.
std::uint8_t* InsertObjectAtX(ScoreContext* context, int cursor, int x, int size, int type);

// On cursor 0 of the current score's version (at a stave): deletes the
// record of the type under the page point, or, when the point's x is -1 and
// its y is not, the record at offset y. The measure's MIDI is refreshed (a
// repeat sign refreshes the whole staff from its stave on). The offset the
// record had; -1 when there is none of the type or it cannot be removed.
int DeleteObjectAtPoint(ScoreContext* context, int type, SPoint page);
int DeleteDynamicsAt(ScoreContext* context, SPoint page);
int DeleteTempoAt(ScoreContext* context, SPoint page);
int DeleteRepeatAt(ScoreContext* context, SPoint page);
int DeleteTempoMarkAt(ScoreContext* context, SPoint page);
