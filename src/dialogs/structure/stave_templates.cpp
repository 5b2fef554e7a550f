/*
 * Holds the rules for viewing and changing the staff-type table, apart from any window. The
 * functions take the table from the caller and keep no state, so a dialog can call them in any
 * order. Rows are checked against the table before use, and typed values are clamped before they
 * are stored.
 */
#include "dialogs/structure/stave_templates.h"

#include <algorithm>
#include <cstdio>

namespace
{

struct Limits {
    int low;
    int high;
};

constexpr Limits kHeightLimits{1, 300};  // score units
constexpr Limits kLinesLimits{1, 8};     // staff lines
constexpr Limits kDistanceLimits{1, 100}; // score units between lines

// The initializer follows StaffType's field order, lines, height, distance, which differs from the
// list's column order.
constexpr StaffType kNewStaffType{5, 100, 25};

// Bounded by the array size as well as the count, so a count above kMaxStaffTypes cannot index
// past the array.
bool validRow(const StaffTypeTable& table, int row)
{
    return row >= 0 && row < std::min<int>(table.m_nCount, kMaxStaffTypes);
}

std::int16_t* field(StaffTypeTable& table, int row, int column)
{
    StaffType& type = table.m_aTypes[row];
    switch (column) {
    case kStaveColumnHeight:
        return &type.m_nSize;
    case kStaveColumnLines:
        return &type.m_nLineCount;
    case kStaveColumnDistance:
        return &type.m_nExtra;
    default:
        // The number column has no field behind it; StoreStaveCellValue relies on this null to
        // refuse it.
        return nullptr;
    }
}

// Any other column gets the distance limits, so callers must rule out the number column first.
Limits limitsOf(int column)
{
    return column == kStaveColumnHeight  ? kHeightLimits
           : column == kStaveColumnLines ? kLinesLimits
                                         : kDistanceLimits;
}

} // namespace

std::string StaveTemplateRowText(const StaffTypeTable& table, int row)
{
    if (!validRow(table, row))
        return {};
    const StaffType& type = table.m_aTypes[row];
    char text[64];
    // The tabs match the list's column stops; a new type in the second row reads 2, 100, 5, 25.
    std::snprintf(text, sizeof text, "%d\t%d\t%d\t%d", row + 1, type.m_nSize, type.m_nLineCount,
                  type.m_nExtra);
    return text;
}

bool CanEditStaveCell(const StaffTypeTable& table, int row, int column)
{
    if (!validRow(table, row))
        return false;
    if (column == kStaveColumnHeight)
        return true;
    return (column == kStaveColumnLines || column == kStaveColumnDistance) &&
           table.m_aTypes[row].m_nExtra != 0;
}

int StaveCellValue(const StaffTypeTable& table, int row, int column)
{
    if (!validRow(table, row))
        return 0;
    const StaffType& type = table.m_aTypes[row];
    switch (column) {
    case kStaveColumnHeight:
        return type.m_nSize;
    case kStaveColumnLines:
        return type.m_nLineCount;
    case kStaveColumnDistance:
        return type.m_nExtra;
    default:
        return row + 1;
    }
}

// Does not ask CanEditStaveCell; the caller must. A result of 0 means nothing was stored, since
// every lower limit is 1.
int StoreStaveCellValue(StaffTypeTable& table, int row, int column, int value)
{
    if (!validRow(table, row))
        return 0;
    std::int16_t* target = field(table, row, column);
    if (target == nullptr)
        return 0;
    // Clamping happens on the int, before narrowing to 16 bits, so a height of 70000 becomes 300
    // instead of wrapping. A typed distance of 0 becomes 1, so editing cannot turn a type into one
    // whose lines are locked.
    const Limits limits = limitsOf(column);
    *target = static_cast<std::int16_t>(std::clamp(value, limits.low, limits.high));
    return *target;
}

bool CanAddStaffType(const StaffTypeTable& table)
{
    // A negative count is refused too, as it would become the index of the new row.
    return table.m_nCount >= 0 && table.m_nCount < kMaxStaffTypes;
}

int AddStaffType(StaffTypeTable& table)
{
    if (!CanAddStaffType(table))
        return -1;
    const int row = table.m_nCount;
    table.m_aTypes[row] = kNewStaffType;
    table.m_nCount = static_cast<std::int16_t>(row + 1);
    return row;
}
