#include "note_glyphs.h"

namespace
{

// One column a value code: the codes 1 to 9 in order, then the measure rest.
constexpr int kColumns = 10;
constexpr int kLastValueCode = 9;
constexpr int kMeasureRestColumn = 9;

constexpr short kHeads[kColumns] = {10, 11, 12, 13, 13, 13, 13, 13, 13, 91};
constexpr short kFlags[kColumns] = {kNoGlyph, kNoGlyph, kNoGlyph, kNoGlyph, 14,
                                    15,       16,       17,       18,       kNoGlyph};
constexpr short kGraceHeads[kColumns] = {88, 88, 88, 88, 88, 88, 88, 88, 88, 91};
constexpr short kGraceFlags[kColumns] = {kNoGlyph, kNoGlyph, kNoGlyph, kNoGlyph, 89,
                                         124,      126,      89,       89,       kNoGlyph};
constexpr short kRests[kColumns] = {43, 44, 45, 46, 47, 48, 49, 50, 51, 91};

// The column of a value code, found without a search (every stem laid out,
// hit or drawn asks for its glyphs); any other code takes the first column.
int columnOf(int valueCode)
{
    if (valueCode >= 1 && valueCode <= kLastValueCode)
        return valueCode - 1;
    return valueCode == kValueMeasureRest ? kMeasureRestColumn : 0;
}

} // namespace

NoteGlyphs NoteGlyphsOf(int valueCode, bool grace)
{
    const int column = columnOf(valueCode);
    if (grace)
        return {kGraceHeads[column], kGraceFlags[column]};
    return {kHeads[column], kFlags[column]};
}

int RestGlyphOf(int valueCode)
{
    return kRests[columnOf(valueCode)];
}
