#pragma once
// Which note head lies under a point of the page (CStemCursor::HitTestNoteAt
// and CStemCursor::NoteStaffPositionAt, stem_cursor.h, test a cursor's
// stave); heads are where the stem layout puts them (note_heads.h). A point
// is inside a head when left <= x < right and top <= y < bottom.

struct ScoreContext;

// In the score of the version `context`, reached through its host
// (FindScoreHostOfContext): the offset of the note head
// under the page point in the stave `cursor` selects, which becomes the
// current note of ScoreCursor 0 (CStemCursor::HitTestNoteAt); -1 when there
// is none, no version or no host.
int HitTestNote(ScoreContext* context, int cursor, int x, int y);
