#include "note_glyphs.h"

#include "geometry/symbol_rows.h"

namespace
{

constexpr short kValueCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 128, 0};
constexpr short kHeads[] = {10, 11, 12, 13, 13, 13, 13, 13, 13, 91};
constexpr short kFlags[] = {kNoGlyph, kNoGlyph, kNoGlyph, kNoGlyph, 14, 15, 16, 17, 18, kNoGlyph};
constexpr short kGraceHeads[] = {88, 88, 88, 88, 88, 88, 88, 88, 88, 91};
constexpr short kGraceFlags[] = {kNoGlyph, kNoGlyph, kNoGlyph, kNoGlyph, 89,
                                 124,      126,      89,       89,       kNoGlyph};
constexpr short kRests[] = {43, 44, 45, 46, 47, 48, 49, 50, 51, 91};

} // namespace

const short* const g_NoteHeadTable[] = {kValueCodes, kHeads, kFlags, nullptr};
const short* const g_GraceNoteHeadTable[] = {kValueCodes, kGraceHeads, kGraceFlags, nullptr};
const short* const g_RestTable[] = {kValueCodes, kRests, nullptr};

NoteGlyphs NoteGlyphsOf(int valueCode, bool grace)
{
    int row[2] = {};
    LookupSymbolRow(valueCode, grace ? g_GraceNoteHeadTable : g_NoteHeadTable, row);
    return {row[0], row[1]};
}

int RestGlyphOf(int valueCode)
{
    int rest = 0;
    LookupSymbolRow(valueCode, g_RestTable, &rest);
    return rest;
}
