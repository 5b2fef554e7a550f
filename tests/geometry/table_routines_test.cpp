// The table routines of the notation tools.

#include "geometry/integer_steps.h"
#include "geometry/rotate_bytes.h"
#include "geometry/symbol_rows.h"
#include "geometry/time_signature_word.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

// Keys 1..3 (a clef code), two value rows: glyph and height percent.
const short kKeys[] = {1, 2, 3, 0};
// Read by column: key 3 sits at index 2 of kKeys, so its values are kGlyphs[2] = 26 and
// kHeights[2] = 25. The three arrays must keep their columns in step.
const short kGlyphs[] = {24, 25, 26};
const short kHeights[] = {-30, 0, 25};
const short* const kTable[] = {kKeys, kGlyphs, kHeights, nullptr};

} // namespace

TEST(TableRoutines, WorkedCases)
{
    struct Row {
        const char* name;
        int actual;
        int expected;
    };
    // Shared by the rows below. A braced list is evaluated from left to right, so out[0] is read
    // as 26 after the lookup of key 3 and as 24 after the lookup of key 9; moving these rows
    // breaks them.
    int out[2] = {};
    const Row rows[] = {
        {"EncodeDelta equal", EncodeDelta(400, 400), 128},
        {"EncodeDelta one step up, rounded", EncodeDelta(400, 350), 129},
        {"EncodeDelta one step down, rounded away from zero", EncodeDelta(400, 425), 127},
        {"EncodeDelta small a has a step of 1", EncodeDelta(2, 0), 130},
        {"InterpolateLinear half way", InterpolateLinear(0, 10, 100, 20, 50), 15},
        {"InterpolateLinear at x1", InterpolateLinear(0, 10, 100, 20, 100), 20},
        {"InterpolateLinear x0 = x1 = x gives y1", InterpolateLinear(5, 1, 5, 9, 5), 9},
        {"InterpolateLinear x0 = x1 elsewhere gives y0", InterpolateLinear(5, 1, 5, 9, 6), 1},
        {"InterpolateLinear large values", InterpolateLinear(0, 0, 2, 2000000000, 1), 1000000000},
        {"LookupSymbolRow finds the key's column", LookupSymbolRow(3, kTable, out), 2},
        {"... and copies its glyph", out[0], 26},
        {"... and its height", out[1], 25},
        {"LookupSymbolRow of a missing key copies column 0", LookupSymbolRow(9, kTable, out), 0},
        {"... glyph", out[0], 24},
        {"FindShortInList", FindShortInList(2, kKeys), 1},
        {"FindShortInList absent", FindShortInList(7, kKeys), -1},
        {"IsFourTwoTime", IsFourTwoTime(0x0402), true},
        {"IsFourTwoTime looks at the low four bits", IsFourTwoTime(0x04F2), true},
        {"IsFourTwoTime of 2/4", IsFourTwoTime(0x0204), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

// The cycle-following exchange agrees with std::rotate on random blocks.
TEST(TableRoutines, RotateBytesAgreesWithStdRotate)
{
    // The seed is fixed so that a failing trial comes back on the next run.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 2000; ++trial) {
        const int a = std::uniform_int_distribution<int>(1, 64)(random);
        const int b = std::uniform_int_distribution<int>(1, 64)(random);
        // One spare byte stands on each side of the two blocks. With a = 2 and b = 3 the string
        // has 7 bytes and the blocks fill 1 to 5, so a write outside them shows when whole strings
        // are compared.
        std::string bytes(a + b + 2, '\0');
        for (char& c : bytes)
            c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        std::string expected = bytes;
        // The second block comes first afterwards: with a = 2 and b = 3, "ABcde" becomes "cdeAB".
        std::rotate(expected.begin() + 1, expected.begin() + 1 + a, expected.begin() + 1 + a + b);
        ASSERT_EQ(RotateBytes(bytes.data() + 1, a, b), 1);
        ASSERT_EQ(bytes, expected) << "a " << a << " b " << b;
    }
}

TEST(TableRoutines, RotateBytesRefusesEmptyBlocks)
{
    // One buffer serves all three refused calls, so the last check covers them together.
    std::string bytes = "abcdef";
    EXPECT_EQ(RotateBytes(bytes.data(), 0, 6), 0);
    EXPECT_EQ(RotateBytes(bytes.data(), 6, 0), 0);
    EXPECT_EQ(RotateBytes(bytes.data(), -1, 3), 0);
    EXPECT_EQ(bytes, "abcdef");
}
