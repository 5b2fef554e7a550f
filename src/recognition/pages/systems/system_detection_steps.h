#pragma once
// Private to system detection: its steps, in the order GetSystems runs
// them (system_detection.cpp), over a count buffer of one count per page
// column.

#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Step 1: clears Flags, Links and BarFlags of every staff, then marks the
// strokes at the staves' left ends (Flags 0x2, 0x4, 0x8) and moves XStart
// onto them, or to where the lines begin.
void FindLeftConnectors(const CRecognitionPage& page, PageStaffTable& table,
                        std::span<std::int16_t> counts);

// Step 2: the connectors between neighbouring staves at their left ends;
// joins them (Flags 0x4 above, 0x8 below) and moves both starts onto the
// connector. False when a window does not fit the buffer.
bool FindStaffConnectors(const CRecognitionPage& page, PageStaffTable& table,
                         std::span<std::int16_t> counts);

// Step 3: barlines through the gap between neighbours at their right
// ends, the connector test (Links 0x2, and 0x4 and 0x8 when both pass) and
// the right ends extended to the barline.
void FindRightConnectors(const CRecognitionPage& page, PageStaffTable& table,
                         std::span<std::int16_t> counts);

// Step 4: the groups of staves joined at the left end (Links 0x14, 0x18
// and 0x10).
void MarkStaffGroups(PageStaffTable& table);
