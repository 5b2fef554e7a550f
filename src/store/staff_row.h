#pragma once
// What a staff row's metrics need from the score: the stave a cursor
// selects, its line count and fixed space from its staff type, its entry
// flag and whether it is cursor 0's stave.

#include "geometry/staff_metrics.h"
#include "store/score_tree.h"

// Reads the facts of the stave that `cursor` selects. Without a stave the
// rectangle is empty. Without a staff table, a staff-type table or a stave
// index, or when the entry names a staff type past the table's count or one
// without lines, the row has 5 lines and no fixed space; a negative fixed
// space counts as none. The entry flag is
// read whenever the table and the index exist.
StaffRow ReadStaffRow(ScoreContext* context, int cursor);

// The metrics of that row at the ratio (null: unscaled), from a cleared
// record.
CStaffMetrics StaffMetricsOf(ScoreContext* context, int cursor, const CScaleRatio* ratio);
