#pragma once
// Private to the system-spanning barlines: how an x at a staff of a system
// is carried to the system's first staff and back, by the first staff's
// AlignMode.

#include "recognition/pages/page/staff_table.h"

// How far an x at `staff` lies right of the same barline at the first
// staff, for the row's `top` against the reference y: by the staff's
// inverse slope (kAlignBySlope), or by its ends' offsets interpolated at
// `x` (kAlignByOffsets). A level staff (inverse slope 0) and a staff of
// zero length give 0.
int AlignmentOffset(const StaffRecord& staff, int alignMode, int x, int top, int referenceY);
