#pragma once
// The staves of a page's truth as staff detection should find them: the y
// of a line at an x, the spacing, and the systems; and the systems that
// detection left in a staff table.

#include "recognition/pages/page/staff_table.h"

#include <nlohmann/json.hpp>
#include <vector>

// The y of a truth line at `x`: on a turned page between its ends (y1 at
// x1, y2 at x2), else its y.
double TruthLineY(const nlohmann::json& line, double x);
// The mean distance between the five lines of a truth staff.
double TruthLineSpacing(const nlohmann::json& lines);
// The truth's systems, as lists of staff indices, with single staves as
// systems of their own.
std::vector<std::vector<int>> TruthSystems(const nlohmann::json& truth);
// The chains of staves that Flags join (0x4 on the upper, 0x8 on the lower
// staff), single staves as chains of their own.
std::vector<std::vector<int>> DetectedSystems(const PageStaffTable& table);
