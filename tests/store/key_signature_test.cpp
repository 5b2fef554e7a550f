#include "store/key_signature.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Diatonic steps of a note name with octave ("F5", "B3") from C0.
int diatonicIndex(const std::string& note)
{
    const std::string letters = "CDEFGAB";
    return static_cast<int>(letters.find(note[0])) + 7 * (note[1] - '0');
}

// The staff position of a note on a staff whose bottom line holds
// `bottomLine`: 128 there, one more per diatonic step up.
int positionOf(const std::string& note, const std::string& bottomLine)
{
    return 128 + diatonicIndex(note) - diatonicIndex(bottomLine);
}

struct ClefRow {
    const char* name;
    std::initializer_list<int> clefs;
    const char* bottomLine;
    const char* sharps[7]; // where engravers put F# C# G# D# A# E# B#
    const char* flats[7];  // and Bb Eb Ab Db Gb Cb Fb
};

// The customary placements, written as note names rather than positions.
const ClefRow kClefs[] = {
    {"treble (and its octave forms, percussion)",
     {1, 6, 7, 10},
     "E4",
     {"F5", "C5", "G5", "D5", "A4", "E5", "B4"},
     {"B4", "E5", "A4", "D5", "G4", "C5", "F4"}},
    {"bass (and its octave forms)",
     {2, 8, 9},
     "G2",
     {"F3", "C3", "G3", "D3", "A2", "E3", "B2"},
     {"B2", "E3", "A2", "D3", "G2", "C3", "F2"}},
    {"mezzo-soprano",
     {3},
     "A3",
     {"F4", "C4", "G4", "D4", "A4", "E4", "B4"},
     {"B3", "E4", "A3", "D4", "G4", "C5", "F4"}},
    {"alto",
     {4},
     "F3",
     {"F4", "C4", "G4", "D4", "A4", "E4", "B3"},
     {"B3", "E4", "A3", "D4", "G3", "C4", "F3"}},
    {"tenor",
     {5},
     "D3",
     {"F3", "C4", "G3", "D4", "A3", "E4", "B3"},
     {"B3", "E4", "A3", "D4", "G3", "C4", "F3"}},
};

} // namespace

TEST(KeySignature, AccidentalsSitWhereTheNoteNamesSay)
{
    for (const ClefRow& row : kClefs) {
        for (int clef : row.clefs) {
            for (int n = 1; n <= 7; ++n) {
                EXPECT_EQ(KeySigAccidentalPosition(clef, n),
                          positionOf(row.sharps[n - 1], row.bottomLine))
                    << row.name << " clef " << clef << " sharp " << n;
                EXPECT_EQ(KeySigAccidentalPosition(clef, -n),
                          positionOf(row.flats[n - 1], row.bottomLine))
                    << row.name << " clef " << clef << " flat " << n;
            }
        }
    }
    EXPECT_EQ(KeySigAccidentalPosition(1, 1), 136) << "the first sharp is on the top line";
    EXPECT_EQ(KeySigAccidentalPosition(2, -1), 130);
}

TEST(KeySignature, OutsideTheTableIsZero)
{
    const std::pair<int, int> rows[] = {{0, 1}, {11, 1}, {1, 8}, {1, -8}, {1, 0}, {-1, 1}};
    for (auto [clef, n] : rows)
        EXPECT_EQ(KeySigAccidentalPosition(clef, n), 0) << "clef " << clef << " n " << n;
}
