#include "recognition/symbols/tie_slur_attachment.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBottomLineCode = 128; // staff position code of the bottom line

} // namespace

int GetStaffPositionCode(int x, int y, int& staffHeight, const CRecognitionPage& page, int staff)
{
    staffHeight = 0;
    const PageStaffTable* table = page.StaffTable();
    if (table == nullptr || staff < 0 || staff >= table->Count)
        return kBottomLineCode;
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, table->Staves[staff]);
    const int bottom = lines.y[kStaffLineCount - 1];
    staffHeight = bottom - lines.y[0];
    const int halfSpace = std::max(1, (staffHeight + 4) >> 3);
    // Half away from zero, so that points as far above as below the bottom
    // line get codes as far from it.
    return kBottomLineCode + static_cast<int>(std::lround(double(bottom - y) / halfSpace));
}
