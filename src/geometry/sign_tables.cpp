/*
 * Maps notation codes to glyphs, text items and barline patterns by table search or range check.
 * The searches are linear, so rows need no sorting, but each table's first row is the fallback and
 * must stay first. BarlineColumns takes a pattern, such as BarlinePattern returns, not a barline
 * type.
 */
#include "sign_tables.h"

#include <bit>

namespace
{

struct ClefRow {
    int m_nCode;
    ClefGlyph m_Glyph;
};

constexpr ClefRow kClefRows[] = {
    {1, {24, -30}},  {2, {25, 0}},    {3, {26, 25}},   {4, {26, 0}},    {5, {26, -25}},
    {6, {24, -30}},  {7, {24, -30}},  {8, {25, 0}},    {9, {25, 0}},    {10, {119, 25}},
    {129, {27, 0}},  {130, {28, 7}},  {131, {29, 44}}, {132, {29, 18}}, {133, {29, -8}},
    {134, {27, 0}},  {135, {27, 0}},  {136, {28, 7}},  {137, {28, 7}},
};

constexpr int kTrillGlyphs[][2] = {{1, 70}, {2, 71}, {4, 72}, {6, 73}};

constexpr int kBarlinePatterns[][2] = {
    {129, 4},   {131, 36},  {132, 228}, {136, 158}, {137, 229}, {140, 1255},
    {130, 28},  {133, 156}, {134, 38},  {135, 37},  {138, 31},  {139, 39},
    {142, 924}, {143, 926}, {144, 925}, {145, 927}, {146, 292},
};

} // namespace

ClefGlyph ClefCodeTable(int code)
{
    for (const ClefRow& row : kClefRows)
        if (row.m_nCode == code)
            return row.m_Glyph;
    return kClefRows[0].m_Glyph;
}

int KeySignatureClef(int code)
{
    return code >= 1 && code <= 10 ? code : 1;
}

int TrillGlyph(int code)
{
    for (const auto& row : kTrillGlyphs)
        if (row[0] == code)
            return row[1];
    return kTrillGlyphs[0][1];
}

int TempoWordItem(int code)
{
    return code >= 1 && code <= 8 ? 999 + code : 1000;
}

int BarlinePattern(int type)
{
    for (const auto& row : kBarlinePatterns)
        if (row[0] == type)
            return row[1];
    return kBarlinePatterns[0][1];
}

int BarlineColumns(int pattern)
{
    // The highest column bit sets the count, so gaps between filled columns count too: 1255 >> 2
    // is 313, which needs 9 bits, so 9 columns. The cast is needed because std::bit_width takes
    // only unsigned types.
    return std::bit_width(static_cast<unsigned>(pattern) >> 2);
}
