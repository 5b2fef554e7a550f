#pragma once
// The staff-type table as the Stave Templates dialog edits it: one row per
// type (its number, height, lines and line distance), the cells a user may
// edit, the limits a typed value is clamped to, and the type "&Add" appends.

#include "store/score_tree.h"

#include <string>

// The list's columns: the type's number (not editable), height, lines and
// line distance.
enum StaveTemplateColumn : int {
    kStaveColumnId = 0,
    kStaveColumnHeight = 1,
    kStaveColumnLines = 2,
    kStaveColumnDistance = 3,
};

// "%d\t%d\t%d\t%d": the type's number from 1, height, lines, line distance.
std::string StaveTemplateRowText(const StaffTypeTable& table, int row);

// Whether a cell opens an editor: the height always; the lines and line
// distance only of a type whose line distance is not 0 (such a type keeps
// them as they are).
bool CanEditStaveCell(const StaffTypeTable& table, int row, int column);

// The value a cell shows in its editor.
int StaveCellValue(const StaffTypeTable& table, int row, int column);

// Stores `value` clamped to the column's limits (height 1..300, lines 1..8,
// line distance 1..100); the value stored.
int StoreStaveCellValue(StaffTypeTable& table, int row, int column, int value);

// Whether another type fits, and appends one of 5 lines, height 100 and
// line distance 25; its row, -1 when the table holds 16.
bool CanAddStaffType(const StaffTypeTable& table);
int AddStaffType(StaffTypeTable& table);
