#pragma once
// Staff-table operations on a score: its master staff tables and the tables
// of its systems, reached through the score's cursors.

#include "store/score_tree.h"

// Copies `table` over the master staff table of the score part selected in
// `cursor` and makes every part n of it show the template named by the first
// voice byte of entry n. Returns 1, or 0 when the cursor has no score part.
int SetMasterStaffTable(ScoreContext* context, const SystemStaffTable& table, int cursor);

// Repairs the group bits of a master staff table: a staff marked as the last
// of a barline group loses that mark when the staff below is a member of a
// barline group without being its first staff, and a barline group of
// exactly two staves also becomes a brace.
void FixMasterStaffGroups(SystemStaffTable& master);

// FixMasterStaffGroups on the master table of cursor 0's score part. The
// caller then has the groups applied to the systems of the score. Returns 1,
// or 0 when cursor 0 has no score part.
int FixStaffGroups(ScoreContext* context);

// 1 when a system of cursor 0's score part other than system number `skip`
// (counted from 0 across the pages) has a staff of part `part`; else 0. Walks
// in the work cursor and puts it back where it stood.
int IsPartUsedElsewhere(ScoreContext* context, int part, int skip);
