#pragma once
// Plain accessors of the score tree. Each reads through a cursor's selection
// and returns null, -1 or 0 as stated when the cursor is not deep enough.

#include "store/score_tree.h"
#include "store/stave_block.h"

ScoreContext* GetActiveScoreContext(ScoreHeader* header);
ScoreContext* GetPreviousScoreContext(ScoreHeader* header); // slot (active + 7) mod 8
ScoreContext* GetScratchScoreContext(ScoreHeader* header);  // slot 8

StaffTypeTable* GetScoreContextHeader(ScoreContext* context);
InstrumentTemplateTable* GetInstrumentTemplates(ScoreContext* context);

// The format of the deepest selected level (page, score part or score).
PageFormat* GetPageFormat(ScoreContext* context, int cursor);
// The first defined format going up from the selected page; null when none.
PageFormat* GetEffectivePageFormat(ScoreContext* context, int cursor);

// Level 128 or deeper: the system's table when defined, else the score part's
// master table; from level 32 the master table; null at level 16.
SystemStaffTable* GetStaffTable(ScoreContext* context, int cursor);
// At level exactly 128 the system's table, defined or not; else from level 32
// the master table.
SystemStaffTable* GetLevelStaffTable(ScoreContext* context, int cursor);

StaveHeader* GetStaveHeader(ScoreContext* context, int cursor);
SRect* GetSystemRect(ScoreContext* context, int cursor);
SRect* GetStaveRect(ScoreContext* context, int cursor);

char* GetScorePartName(ScoreContext* context, int cursor);
char* GetScorePartAbbrev(ScoreContext* context, int cursor);
char* GetPageName(ScoreContext* context, int cursor);
// The page's tag: which page of its image file the page was recognised from
// or associated with, counted from 1 as the file's pages are.
int GetPageTag(ScoreContext* context, int cursor);
// Stores the tag and returns the old one; 0 and no change below level 64.
int SetPageTag(ScoreContext* context, int cursor, int tag);
// The page of the image file (from 1) that a tag names; a tag never set (0)
// names the file's first page.
int ImagePageOfTag(int tag);

bool IsFirstPage(ScoreContext* context, int cursor);
bool IsLastPage(ScoreContext* context, int cursor);

// Writes `format` into the deepest selected level; at level 16 also into every
// score part and page, at level 32 into every page of the score part. Refused
// (0) at level 128 or deeper. Result: at level 16 the level code of selecting
// score part 0 afterwards, at level 32 that of selecting page 0, at level 64 1.
int ApplyPageFormat(ScoreContext* context, int cursor, const PageFormat& format);
