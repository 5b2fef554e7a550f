// The glyphs of a stem by its note value code.

#include "geometry/note_glyphs.h"

#include <gtest/gtest.h>

TEST(NoteGlyphs, HeadsFlagsAndRestsByValueCode)
{
    struct Row {
        int code;
        int head, flag, graceHead, graceFlag, rest;
    };
    const Row rows[] = {
        {1, 10, kNoGlyph, 88, kNoGlyph, 43},  {2, 11, kNoGlyph, 88, kNoGlyph, 44},
        {3, 12, kNoGlyph, 88, kNoGlyph, 45},  {4, 13, kNoGlyph, 88, kNoGlyph, 46},
        {5, 13, 14, 88, 89, 47},              {6, 13, 15, 88, 124, 48},
        {7, 13, 16, 88, 126, 49},             {8, 13, 17, 88, 89, 50},
        {9, 13, 18, 88, 89, 51},              {128, 91, kNoGlyph, 91, kNoGlyph, 91},
        // A code outside the key row takes the first column.
        {0x83, 10, kNoGlyph, 88, kNoGlyph, 43}, {0, 10, kNoGlyph, 88, kNoGlyph, 43},
        // The codes beside the key row's ends, and beside the measure rest.
        {-1, 10, kNoGlyph, 88, kNoGlyph, 43},   {10, 10, kNoGlyph, 88, kNoGlyph, 43},
        {127, 10, kNoGlyph, 88, kNoGlyph, 43},  {129, 10, kNoGlyph, 88, kNoGlyph, 43},
        {255, 10, kNoGlyph, 88, kNoGlyph, 43},  {0x109, 10, kNoGlyph, 88, kNoGlyph, 43},
    };
    for (const Row& row : rows) {
        const NoteGlyphs normal = NoteGlyphsOf(row.code, false);
        const NoteGlyphs grace = NoteGlyphsOf(row.code, true);
        EXPECT_EQ(normal.m_nHead, row.head) << row.code;
        EXPECT_EQ(normal.m_nFlag, row.flag) << row.code;
        EXPECT_EQ(grace.m_nHead, row.graceHead) << row.code;
        EXPECT_EQ(grace.m_nFlag, row.graceFlag) << row.code;
        EXPECT_EQ(RestGlyphOf(row.code), row.rest) << row.code;
    }
}
