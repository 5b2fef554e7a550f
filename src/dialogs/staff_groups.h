#pragma once
// The brace, grand-staff and barline groups of a score part: the master
// staff table is their source, and every system's table is rewritten from
// it whenever the staves of the score part change. (Group word: see
// bracket_dlg.h.)

#include "store/score_tree.h"

class CScoreCore;

// Repairs the barline codes (bits 0..2): a member without a group started
// above it starts one, a new first staff closes the group above it, and a
// staff with no code closes it too; the last entry is closed when it is a
// member. Without `apply` nothing is written. Returns the index of the last
// entry that needed a repair, -1 when none.
int NormalizeBarlineGroups(SystemStaffTable& table, bool apply);

// Repairs the brace and grand-staff codes the same way (the first and last
// staff of a brace inside a grand staff also start and end it), then the
// barline codes. Neither kind is closed after the last entry.
void NormalizeStaffGroups(SystemStaffTable& table);

// Writes the groups of the master table into one system's table. Each
// system staff folds the master entries from where the walk stands up to its
// own part, so that the groups of parts the system does not show go on in
// the next staff it shows.
void CopyStaffGroupsToSystem(const SystemStaffTable& master, SystemStaffTable& system);

// CopyStaffGroupsToSystem for every system of every page of the score part
// selected in `cursor`; the cursor is put back. 1, or 0 when the cursor has
// no score part.
int ApplyStaffGroups(CScoreCore& score, int cursor);
