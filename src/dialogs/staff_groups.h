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

// Checks the brace and grand-staff codes the way NormalizeBarlineGroups
// checks the barline codes (the first and last staff of a brace inside a
// grand staff also start and end it); neither kind is closed after the last
// entry. Without `apply` it stops at the first entry at fault and writes
// nothing; with it, it repairs them all. Returns the (last) entry at fault,
// -1 when none.
int ValidateStaffGroups(SystemStaffTable& table, bool apply);

// ValidateStaffGroups with repairs, then the barline codes.
void NormalizeStaffGroups(SystemStaffTable& table);

// Barlines that follow the brackets: a barline group starts at the first
// staff, at every staff whose brace and grand-staff membership differs from
// the staff above, and at every brace or grand-staff first staff; each
// group ends above the next, the last at the table's last staff. Staves in
// no bracket one after another share one barline group.
void DeriveBarlineGroups(SystemStaffTable& table);

// Makes barline groups of what the codes leave open: a staff with no code,
// or a middle or last one, becomes a member, and the first of a group where
// none is open above it; a first or single staff closes the group above
// it. Codes of marks without the member bit are left alone; the last staff
// is closed when it is a member.
void CompleteBarlineGroups(SystemStaffTable& table);

// Writes the groups of the master table into one system's table. Each
// system staff folds the master entries from where the walk stands up to its
// own part, so that the groups of parts the system does not show go on in
// the next staff it shows.
void CopyStaffGroupsToSystem(const SystemStaffTable& master, SystemStaffTable& system);

// CopyStaffGroupsToSystem for every system of every page of the score part
// selected in `cursor`; the cursor is put back. 1, or 0 when the cursor has
// no score part.
int ApplyStaffGroups(CScoreCore& score, int cursor);
