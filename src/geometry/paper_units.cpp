/*
 * Looks up paper names and sizes by combo-box row and converts lengths between dots, inches and
 * metres. The name and inch getters go through paperAt, which returns null for a row outside the
 * table, so each getter supplies its own empty answer. The integer sizes build on the inch sizes.
 */
#include "paper_units.h"

namespace
{

struct Paper {
    const char* m_pszName;
    double m_dWidth;
    double m_dHeight;
};

// The order must follow kPaperLetter to kPaperCustom, since paperAt indexes by the row number less
// one.
constexpr Paper kPapers[] = {
    {"Letter (8.5 \u00d7 11 in.)", 8.5, 11.0},
    {"A4 (210 \u00d7 297 mm)", 8.284, 11.716},
    {"Legal (8.5 \u00d7 14 in.)", 8.5, 14.0},
    {"Custom", 8.5, 11.0},
};

constexpr double kMetresPerInch = 0.0254;
constexpr double kInchesPerMetre = 39.37007874015748;

const Paper* paperAt(int index)
{
    if (index < kPaperLetter || index > kPaperCustom)
        return nullptr;
    return &kPapers[index - 1];
}

bool isUnit(int unit)
{
    return unit == kUnitDots || unit == kUnitInches || unit == kUnitMetres;
}

} // namespace

double ConvertUnits(double value, int from, int to, double resolution)
{
    if (!isUnit(from) || !isUnit(to))
        return 0.0;
    if (from == to)
        return value;
    if (from == kUnitInches && to == kUnitMetres)
        return value * kMetresPerInch;
    if (from == kUnitMetres && to == kUnitInches)
        return value * kInchesPerMetre;
    // The rest go through the resolution.
    if (resolution <= 0.0)
        return 0.0;
    // Exactly one side is dots from here on: 600 dots at 300 per inch give 2 inches.
    if (from == kUnitDots)
        return value / resolution;
    return value * resolution;
}

const char* GetPaperName(int index)
{
    const Paper* paper = paperAt(index);
    return paper != nullptr ? paper->m_pszName : "";
}

double GetPaperWidthInches(int index)
{
    const Paper* paper = paperAt(index);
    return paper != nullptr ? paper->m_dWidth : 0.0;
}

double GetPaperHeightInches(int index)
{
    const Paper* paper = paperAt(index);
    return paper != nullptr ? paper->m_dHeight : 0.0;
}

int GetPaperWidth(int index, int unitsPerInch)
{
    // A4 at 100 units per inch is 828.4 wide, cut to 828.
    return static_cast<int>(GetPaperWidthInches(index) * unitsPerInch);
}

int GetPaperHeight(int index, int unitsPerInch)
{
    return static_cast<int>(GetPaperHeightInches(index) * unitsPerInch);
}
