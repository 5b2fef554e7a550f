#pragma once
// Score cursors: four per ScoreContext. A cursor selects at most one node per
// level (score part, page, system, stave) and keeps the selected blocks locked.
// Cursor 0 is the caller's working position, cursors 1 and 2 belong to the
// document's windows and cursor 3 is the work cursor of walks and searches.
//
// Select and unselect results are level codes, 0 for failure. Index arguments:
// 0..n-1 absolute; 0x7FFF "next" (the first child when the cursor stands at
// the parent); negative values step relative to the current index.

#include "store/score_tree.h"

inline constexpr int kSelectNext = 0x7FFF;

// The cursor record, or nullptr for a null context or a number outside 0..3.
ScoreCursor* GetScoreCursor(ScoreContext* context, int cursor);

int SelectScorePart(ScoreContext* context, int cursor, int index);
int SelectPage(ScoreContext* context, int cursor, int index);
int SelectSystem(ScoreContext* context, int cursor, int index);
int SelectStave(ScoreContext* context, int cursor, int index);

// The same by depth (CD_SCOREPART .. CD_STAVE).
int SelectAtDepth(ScoreContext* context, int cursor, int depth, int index);
int UnselectAtDepth(ScoreContext* context, int cursor, int depth);
// Children of the node selected at the level above `depth`; -1 when the
// cursor does not reach it.
int GetChildCountAtDepth(ScoreContext* context, int cursor, int depth);
// Selected index at `depth`; -1 when the cursor does not reach it.
int GetIndexAtDepth(ScoreContext* context, int cursor, int depth);

int UnselectStave(ScoreContext* context, int cursor);
int UnselectSystem(ScoreContext* context, int cursor);
int UnselectPage(ScoreContext* context, int cursor);
int UnselectScorePart(ScoreContext* context, int cursor);

// Brings the cursor to level 16, also from a never-used (all zero) cursor.
int ResetCursor(ScoreContext* context, int cursor);
int GetCursorLevel(ScoreContext* context, int cursor);

// Children of the selected parent; -1 when the cursor does not reach it.
int GetScorePartCount(ScoreContext* context);
int GetPageCount(ScoreContext* context, int cursor);
int GetSystemCount(ScoreContext* context, int cursor);
int GetStaveCount(ScoreContext* context, int cursor);

// Selected index at a level; -1 when the cursor does not reach it.
int GetScorePartIndex(ScoreContext* context, int cursor);
int GetPageIndex(ScoreContext* context, int cursor);
int GetSystemIndex(ScoreContext* context, int cursor);
int GetStaveIndex(ScoreContext* context, int cursor);

// Selects in `to` the path of `from` and copies the iteration state of its
// current stave. Stops at the first level that `from` does not reach or that
// cannot be selected, leaving `to` at the level above it, and returns -1;
// otherwise 1.
int CopyCursorPath(ScoreContext* context, int from, int to);

// Saves and restores a cursor position. A level stored as -1 (or one that no
// longer exists) is left unselected, with everything below it.
int SaveCursor(ScoreContext* context, int cursor, CursorMark& mark);
int RestoreCursor(ScoreContext* context, int cursor, const CursorMark& mark);

// The iteration slot of the selected stave, or nullptr below level 256.
StaveIterSlot* GetCurrentIterSlot(ScoreContext* context, int cursor);
