#pragma once
// The tables a new score starts from when nothing else is given: the 69
// built-in instrument templates, and the staff-type table and staff table of
// each system type ("Solo / Part": one staff per part; "Piano": two staves)
// for the paper type of the page format (A4 has its own).
//
// Each loader clears its whole target first; a system type without built-in
// tables leaves the target cleared.

#include "geometry/paper_units.h"
#include "store/score_tree.h"

inline constexpr int kSystemTypeSolo = 0;
inline constexpr int kSystemTypePiano = 1;

inline constexpr int kDefaultTemplateCount = 69;

// The 69 templates with instrument-name set 0 and drum-name set 7. Returns 1.
int LoadDefaultInstrumentTemplates(InstrumentTemplateTable& table);

// One type of five lines and size 100. Returns 1.
int LoadDefaultStaffTypes(StaffTypeTable& table, int systemType, int paperType);

// The staves of a system of the type. Its defined word is the number of
// systems a new page gets. Returns 1.
int LoadDefaultStaffTable(SystemStaffTable& table, int systemType, int paperType);
