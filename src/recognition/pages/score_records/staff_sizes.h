#pragma once
// The staff sizes of a recognised page: the staff heights of the page sorted
// into classes and registered in the score's staff-size table, and the
// check of each staff's five lines that comes before its staves are made.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/staff_table.h"

class CRecognitionPage;
struct ScoreContext;
struct StaffTypeTable;

// The staff's height: bottom line minus top line at its first breakpoint.
int StaffHeight(const StaffRecord& staff);

// Sets every staff's LineSpacing from its height ((h + 2) / 4), sorts the
// heights into classes (a height joins the class whose rounded mean is less
// than 5 away, at most 16 classes), rounds each class to a multiple of 4,
// drops a class less than 5 from the one before it or less than 2 from an
// entry of the score's staff-size table, and appends the rest as five-line
// entries while the table has room. Returns 1; 0 without a context.
int RegisterStaffSizes(ScoreContext* context, PageStaffTable& table);

// The index of the entry of `sizes` whose height is nearest to `height`, the
// first of equally near ones; 0 for an empty table.
int FindNearestStaffSize(int height, const StaffTypeTable& sizes);

// Checks the four line gaps at every breakpoint of `staff` against its
// LineSpacing: a gap is good when it differs by at most 4 RecUnit. With
// three good gaps the line below the bad one is put back at the spacing from
// the other three; false when a breakpoint has fewer than three good gaps.
bool CheckStaffLines(const CRecognitionPage& page, StaffRecord& staff);

// Removes staff `index` from the page's staff table and its blocks from the
// two barline buffers (either may be null), the later staves and blocks
// moving up. The joins of its neighbours are mended: a staff that ended a
// system, bracket, brace or connector group hands the end to the staff
// above; one that began it hands the beginning to the staff below.
void DropPageStaff(PageStaffTable& table, PageBarlines* barlines, PageBarlines* spaceBarlines,
                   int index);
