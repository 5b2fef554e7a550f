/*
 * Checks how a GuitarChord turns its stored text codes into a label, how its per-string words are
 * edited, and how a drawn shape is looked up in a library of chords. The chords come from two
 * helpers: one goes through SetLabel, the other writes the diagram fields directly, so the
 * matching tests do not depend on the editing functions. The label and the diagram share one
 * struct, and several tests check that changing one half leaves the other as it was.
 */
#include "dialogs/chord_symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Root and bass codes count the letters from C = 1 to B = 7, and 0 means no note. An accidental is
// or'ed onto the letter, so 2 | kNoteFlat reads Db.
constexpr std::uint8_t kC = 1, kE = 3, kB = 7;

// The bass comes last here, in the order of the label, while SetLabel takes it right after the
// root.
GuitarChord chordWith(std::uint8_t root, const char* tonality, const char* extension,
                      const char* augmentation, std::uint8_t bass)
{
    GuitarChord chord{};
    SetLabel(chord, root, bass, tonality, extension, augmentation);
    return chord;
}

// Each word is one string, from the left of a shape such as x32010: the low four bits are the row,
// 0x10 a played string and 0x20 the x. Strings without a word stay 0. The copy has no bounds
// check, so words must not hold more entries than m_awStrings.
GuitarChord diagram(std::vector<std::uint16_t> words, std::uint8_t position = 1,
                    std::uint8_t grid = kDefaultGrid)
{
    GuitarChord chord{};
    chord.m_bGrid = grid;
    chord.m_bPosition = position;
    for (std::size_t i = 0; i < words.size(); ++i)
        chord.m_awStrings[i] = words[i];
    return chord;
}

struct LabelCase {
    std::uint8_t root;
    const char* tonality;
    const char* extension;
    const char* augmentation;
    std::uint8_t bass;
    int flags;
    const char* label;
};

// The flag chooses between two spellings of the same stored tonality: "m" reads "min" without
// kChordShortTonality and "m" with it. Extension and augmentation read the same either way.
TEST(ChordLabel, ComposesFromTheBodyAndTheFlags)
{
    const LabelCase cases[] = {
        {kC, "m", "7", "(b5)", kE, 0, "Cmin7(b5)/E"},
        {kC, "m", "7", "(b5)", kE, kChordShortTonality, "Cm7(b5)/E"},
        {kB | kNoteFlat, "", "", "", 0, 0, "Bb"},
        {kC | kNoteSharp, "", "", "", 0, 0, "C#"},
        {0, "m", "", "", 0, kChordShortTonality, " m"},         // no root: a space
        {kC, "maj7", "", "", 0, 0, "Cmaj"},                      // only "maj" kept, stored "M"
        {kC, "maj7", "", "", 0, kChordShortTonality, "CM"},
        {kC, "dim", "", "", 0, kChordShortTonality, "Cdim"},     // no row: as typed
        {kC, "min", "", "", 0, kChordShortTonality, "Cm"},
        {kC, "", "13", "sus", 0, 0, "C13sus"},
        {kC, "", "", "", 8, 0, "C/"},                            // a bass code past B names nothing
    };
    for (const LabelCase& c : cases) {
        const GuitarChord chord = chordWith(c.root, c.tonality, c.extension, c.augmentation, c.bass);
        EXPECT_EQ(ComposeLabel(chord, c.flags), c.label) << c.tonality << " flags " << c.flags;
    }
}

TEST(ChordLabel, StoresTheShortSpellingAndCutsLongTexts)
{
    GuitarChord chord = chordWith(kC, "maj7", "123456789", "(add9)(b13)x", 0);
    EXPECT_STREQ(chord.m_szTonality, "M");
    EXPECT_STREQ(chord.m_szExtension, "12345");
    EXPECT_STREQ(chord.m_szAugmentation, "(add9)(b1");
    EXPECT_FALSE(SetLabel(chord, kC, 0, "maj", nullptr, nullptr)) << "maj is M: nothing changes";
    EXPECT_TRUE(SetLabel(chord, kC, 0, "m", nullptr, nullptr));
    EXPECT_STREQ(chord.m_szExtension, "12345") << "a null text keeps its field";
    // Null means something different here: SetChordText empties the field, whereas SetLabel leaves
    // it alone. The 6 fits the five characters kept above plus the terminator.
    EXPECT_TRUE(SetChordText(chord.m_szExtension, nullptr, 6));
    EXPECT_STREQ(chord.m_szExtension, "");
    EXPECT_FALSE(SetChordText(chord.m_szExtension, nullptr, 6)) << "already empty";
}

TEST(ChordDiagram, MarksAndBarresAreClampedToTheGrid)
{
    GuitarChord chord{};
    ResetDiagram(chord);
    // Both indices are past the end: string 9 falls back to 5 and row 9 to 4.
    SetStringMark(chord, 9, 9, kMarkDot);
    EXPECT_EQ(chord.m_awStrings[5], kMarkDot | 4) << "last string, last grid line";
    SetStringMark(chord, 0, 0, kMarkCross);
    // Equality with the dot and row alone shows that the word is replaced; or'ing the new mark in
    // would leave the cross bits behind.
    SetStringMark(chord, 0, 2, kMarkDot);
    EXPECT_EQ(chord.m_awStrings[0], kMarkDot | 2) << "a cross becomes a dot";

    // A barre needs a string to its right to end on, so a start at 12 is held to string 4 rather
    // than 5. The end given below is then held to 5.
    SetBarreStart(chord, 12, 1);
    EXPECT_EQ(chord.m_awStrings[4], kMarkBarre | (1 << kBarreRowShift)) << "beyond: second-to-last string";
    SetBarreEnd(chord, 4, 12);
    EXPECT_EQ(chord.m_awStrings[4] >> kBarreEndShift, 5);
    SetBarreStart(chord, 2, 3);
    SetBarreEnd(chord, 2, 1); // leftward: never ended
    SetBarreStart(chord, 1, 2); // never ended
    DropUnfinishedBarres(chord);
    // The mask skips the low seven bits, where the mark and its row lie, so just the barre bits
    // are tested.
    EXPECT_EQ(chord.m_awStrings[2] & 0xff80, 0) << "a leftward barre vanishes";
    EXPECT_EQ(chord.m_awStrings[1] & 0xff80, 0);
    EXPECT_EQ(chord.m_awStrings[4], kMarkBarre | (1 << kBarreRowShift) | (5 << kBarreEndShift))
        << "an ended barre keeps its rows";
    ClearStringMark(chord, 4);
    EXPECT_EQ(chord.m_awStrings[4], 0);
}

// The high half of the grid byte is the string count, here one and then none. The clamp to the
// second-to-last string has no valid index in either case, so neither call may write a word.
TEST(ChordDiagram, BarresNeedTwoStrings)
{
    for (const std::uint8_t grid : {std::uint8_t{0x15}, std::uint8_t{0x05}}) {
        GuitarChord chord = diagram({}, 1, grid);
        SetBarreStart(chord, 3, 1);
        SetBarreEnd(chord, 3, 5);
        for (const std::uint16_t word : chord.m_awStrings)
            EXPECT_EQ(word, 0) << "grid " << int{grid};
    }
}

// Three levels of clearing: ResetDiagram restores the default grid and position but keeps the
// label, ClearDiagram sets the grid to 0, and ResetToDefaultChord also replaces the label with C.
TEST(ChordDiagram, DefaultsAndClearing)
{
    GuitarChord chord = chordWith(kE, "m", "", "", 0);
    chord.m_awStrings[3] = 0x13;
    ResetDiagram(chord);
    EXPECT_EQ(chord.m_bGrid, 0x65);
    EXPECT_EQ(chord.m_bPosition, 1);
    EXPECT_EQ(chord.m_awStrings[3], 0);
    EXPECT_EQ(ComposeLabel(chord, 0), "Emin") << "the label is kept";
    ClearDiagram(chord);
    EXPECT_EQ(chord.m_bGrid, 0);
    ResetToDefaultChord(chord);
    EXPECT_EQ(ComposeLabel(chord, 0), "C");
    EXPECT_EQ(chord.m_bGrid, 0x65);
}

// x32010: C in open position.
const std::vector<std::uint16_t> kOpenC{0x20, 0x13, 0x12, 0x10, 0x11, 0x10};

// The matching cases agree either row for row or after position - 1 is added to the candidate's
// fretted rows. At position 3 the F shape 1 3 3 2 1 1 becomes 3 5 5 4 3 3. Row 0 gets no offset,
// so the open C becomes x54030.
TEST(ChordDiagram, MatchesTheShapeAtOrAboveItsPlace)
{
    struct Case {
        std::vector<std::uint16_t> symbol;
        std::vector<std::uint16_t> candidate;
        std::uint8_t candidatePosition;
        std::uint8_t candidateGrid;
        bool match;
    } cases[] = {
        {kOpenC, kOpenC, 1, 0x65, true},
        {kOpenC, {0, 0x13, 0x12, 0, 0x11, 0x20}, 1, 0x65, true}, // kinds at row 0 ignored
        {kOpenC, kOpenC, 3, 0x65, true}, // the library's C shape higher up the neck
        // The F shape on the third fret against the library's one on the
        // first fret drawn at position 3 (higher) or 1 (lower).
        {{0x13, 0x15, 0x15, 0x14, 0x13, 0x13}, {0x11, 0x13, 0x13, 0x12, 0x11, 0x11}, 3, 0x65, true},
        {{0x13, 0x15, 0x15, 0x14, 0x13, 0x13}, {0x11, 0x13, 0x13, 0x12, 0x11, 0x11}, 1, 0x65, false},
        // Open strings stay open when the shape moves: x54030 is the C
        // shape two frets up, matched by the library's C shape drawn at the
        // third fret and by its own rows, but not by the open C below it.
        {{0x20, 0x15, 0x14, 0x10, 0x13, 0x10}, kOpenC, 3, 0x65, true},
        {{0x20, 0x15, 0x14, 0x10, 0x13, 0x10}, {0x20, 0x15, 0x14, 0x10, 0x13, 0x10}, 1, 0x65, true},
        {{0x20, 0x15, 0x14, 0x10, 0x13, 0x10}, kOpenC, 1, 0x65, false},
        // An open string is not a fretted one: x54030 against x54333.
        {{0x20, 0x15, 0x14, 0x10, 0x13, 0x10}, {0x20, 0x15, 0x14, 0x13, 0x13, 0x13}, 1, 0x65, false},
        {kOpenC, {0x20, 0x14, 0x12, 0x10, 0x11, 0x10}, 1, 0x65, false},
        {kOpenC, kOpenC, 1, 0x45, false}, // string counts differ
    };
    for (const Case& c : cases) {
        const GuitarChord symbol = diagram(c.symbol);
        const GuitarChord candidate = diagram(c.candidate, c.candidatePosition, c.candidateGrid);
        EXPECT_EQ(MatchesDiagram(symbol, candidate), c.match) << "position " << int{c.candidatePosition};
    }
}

TEST(ChordDiagram, AssignFromLibraryFollowsTheKeysPreference)
{
    GuitarChord sharp = diagram(kOpenC);
    SetLabel(sharp, 7 | kNoteSharp, 0, "", "", "");
    GuitarChord flat = diagram(kOpenC);
    SetLabel(flat, 2 | kNoteFlat, 0, "", "", "");
    GuitarChord plain = diagram(kOpenC);
    SetLabel(plain, kC, 0, "", "", "");
    const GuitarChord other = diagram({0x10, 0x10, 0x10, 0x10, 0x10, 0x10});
    const std::vector<GuitarChord> library{other, plain, flat, sharp};
    // The result is the index of the first matching entry, even when the label comes from another:
    // with preferFlat it stays 1 (plain) while the label is that of entry 2.
    struct Case {
        bool preferSharp;
        bool preferFlat;
        int result;
        const char* label;
    } cases[] = {
        {false, false, 1, "C"}, // the first match wins
        {false, true, 1, "Db"},
        {true, false, 1, "B#"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since a successful lookup writes a label into the symbol.
        GuitarChord symbol = diagram(kOpenC);
        EXPECT_EQ(AssignFromLibrary(symbol, library, c.preferSharp, c.preferFlat), c.result);
        EXPECT_EQ(ComposeLabel(symbol, kChordShortTonality), c.label);
    }
    // With no sharp entry to find, the index is still that of the first match, the flat chord at
    // 0, but the label comes from entry 1. The index therefore does not tell which entry gave the
    // label.
    const std::vector<GuitarChord> noSharp{flat, plain};
    GuitarChord symbol = diagram(kOpenC);
    EXPECT_EQ(AssignFromLibrary(symbol, noSharp, true, false), 0);
    EXPECT_EQ(ComposeLabel(symbol, 0), "C") << "the flat one is replaced by the first plain one";
}

} // namespace
