#ifndef ORVANTA_EDITING_ENGINE_CALLBACKS_H
#define ORVANTA_EDITING_ENGINE_CALLBACKS_H
/* The engine callbacks: plain functions with C linkage through which the
   store, the editing operations, recognition and the MIDI conversion reach
   the layout of a score. Each takes the score version first and works on
   the score that owns it (a null version: the active version of the current
   score header). A version that no open score owns gets the callback's
   failure value, as does a failure of the service it calls.

   This header is plain C. */

#ifdef __cplusplus
extern "C" {
#endif

struct ScoreContext;

/* The staves of all systems of all score parts; -1 without a score. */
int EngineCb_CountStaves(struct ScoreContext* context, int cursor);
/* Inserts a 42-byte tie record after the note under the page point (x, y)
   of cursor 0's stave: an end ("tie-") for a tie byte below 16, else a
   start ("tieb"). Its offset in the low 16 bits; 0xFFFF there on failure. */
int EngineCb_InsertTieAt(struct ScoreContext* context, int x, int y, int tieByte);
/* The same after the record at the offset. */
int EngineCb_InsertTieAfter(struct ScoreContext* context, int offset, int tieByte);
/* Removes the tie pair with the id from cursor 0's stave and, across a
   system break, from the neighbouring system; 1 when cursor 0 was put back
   on its note, else 0. */
int EngineCb_RemoveTiePair(struct ScoreContext* context, int id);
/* Ties the note at `first` of cursor 0's stave to the one at `second`
   (-1: the partner found); `out` (three shorts) receives the records made.
   1 tied, 0 not. */
int EngineCb_TieNotes(struct ScoreContext* context, int first, int second, int direction,
                      short* out);
/* Lays out the beam group of the stem: direction -1 down, 1 up, any other
   value as the notes want. */
void EngineCb_SetStem(struct ScoreContext* context, int stem, int direction);
/* Lays out the tie from its start to its end record between x1 and x2 at
   y, below the notes when `below`; `unused` is not read. The start's
   offset, negative on failure. */
int EngineCb_LayoutTie(struct ScoreContext* context, int start, int end, int x1, int y, int x2,
                       int unused, int below);
/* Lays out the slur at `slur` ending at `end`; `ends` (left, top, right,
   bottom; null: from the chords) its end points. `span` is not read. The
   slur's offset, -1 on failure. */
int EngineCb_LayoutSlur(struct ScoreContext* context, int slur, int end, int span,
                        int direction, const short* ends);
/* Lays out the chord at the offset again; the offset, -1 on failure. */
int EngineCb_LayoutNoteColumn(struct ScoreContext* context, int chord);
/* 1 when a note inserted now is sounded: the option is on and a note entry
   with the mouse is under way. */
int IsInsertToneOn(void);
/* Places the glyph of the record, a key signature or a time signature at
   the stave x in the cursor `row`'s stave; the offset, -1 on failure. */
int EngineCb_PlaceObject(struct ScoreContext* context, int offset, int x, int row);
int EngineCb_PlaceKeySignature(struct ScoreContext* context, int offset, int x, int row);
int EngineCb_PlaceTimeSignature(struct ScoreContext* context, int offset, int x, int row);

#ifdef __cplusplus
}
#endif

#endif
