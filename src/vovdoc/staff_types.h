#pragma once
// The staff-type table at the head of a score: up to 16 rows of line count,
// size (the staff's height in the score's size unit, 100 = normal) and a
// third word that belongs to the row but is not kept in the score file.
//
// Every operation reports a full table or a bad argument with -1 and changes
// nothing then.

#include "store/score_tree.h"

namespace StaffTypes
{

// Appends the row {5, 100, 25}; its index, or -1 when 16 rows exist.
int Append(StaffTypeTable& table);

// Index of the first row equal in all three words, a negative argument
// matching any value; -1 when none.
int Find(const StaffTypeTable& table, int lines, int size, int third);

// The index of a row equal to {lines, size, third}, appending it when there
// is none. -1 unless lines > 0 and size > 0, or when the table is full.
int FindOrAdd(StaffTypeTable& table, int lines, int size, int third);

// 1 when the counts differ or a row differs in line count or size (the third
// word is not compared); 0 otherwise.
int Differs(const StaffTypeTable& table, const StaffTypeTable& other);

// Among the rows with `lines` lines, the index of the one whose size is
// nearest to `size` (the first of equally near rows); -1 when no row has that
// line count.
int FindClosest(const StaffTypeTable& table, int size, int lines);

} // namespace StaffTypes

// Maps each row of `other` (a template's or a clipboard's table) onto the
// score's table `own`: to a row with the same line count and size, else to a
// newly appended row while fewer than 16 exist. Rows that find no room map to
// the row with their line count whose size is nearest, provided it differs by
// less than a quarter of the largest size in `own`; the rest map to -1 and are
// listed in `unplaced` (at most 16 rows) when one is given. `map` receives
// one index per row of `other`. Returns the number of rows left unplaced.
int MergeStaffTypes(StaffTypeTable& own, const StaffTypeTable& other, int (&map)[kMaxStaffTypes],
                    StaffTypeTable* unplaced);

// Gives every entry of `table` a staff type of `size`: a plain five-line
// entry (lines 5, third word 0) takes `plainType`, any other the type with its
// own line count and third word and the new size, found or added (it keeps
// its type when none can be had). Every gap becomes `gap`, the last entry's
// `lastGap`.
void AssignStaffTypes(StaffTypeTable& types, SystemStaffTable& table, int plainType, int size,
                      int gap, int lastGap);

// Makes every staff of the score small: finds or appends the type {5, 90, 0}
// and assigns types of size 90 with gap 200 and last gap 300 to the master
// table of every score part and to the table of each of its systems. Walks in
// cursor 0 and puts it back where it stood. Returns 1, or 0 (with nothing
// changed) when the type table is full or there is no score.
int SetAllStaffSizes(ScoreContext* context);
