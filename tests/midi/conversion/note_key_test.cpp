// The key of a note head: the clef rows, key signatures both ways, the
// accidentals remembered through a measure, percussion positions through
// the drum set, a staff with no clef yet and positions below the clef
// table; and the note count of trills by length and mode.

#include "midi/conversion/drum_set.h"
#include "midi/conversion/note_key.h"
#include "midi/conversion/trill_note_count.h"

#include <gtest/gtest.h>

namespace
{

// Pins down how a staff position, clef, accidental and key signature combine into a MIDI key, and
// how many notes a trill gets. The accidental constants are the bits a note head carries, and
// keyOf() asks for one key with an empty accidental memory, so its results don't depend on earlier
// calls. The measure test instead passes one memory through successive calls, where order matters.
// The percussion test swaps the drum set reader, which outlasts a single call, and puts it back
// before it ends.
constexpr std::uint8_t kSharp = 0x80;
constexpr std::uint8_t kFlat = 0x20;
constexpr std::uint8_t kNatural = 0x08;

int keyOf(int position, int clef, int signature = 0, std::uint8_t accidental = 0)
{
    AccidentalMemory memory{};
    return NoteKey(position, clef, accidental, memory, signature);
}

} // namespace

TEST(NoteKey, ClefRowsAndKeySignatures)
{
    const int atBottomLine[] = {64, 43, 57, 53, 50, 76, 52, 55, 31};
    // Clef numbers start at 1 and the array at 0, hence the shift by one.
    for (int clef = 1; clef <= 9; ++clef)
        EXPECT_EQ(keyOf(128, clef), atBottomLine[clef - 1]) << "clef " << clef;
    struct Row {
        const char* name;
        int position;
        int clef;
        // Positive counts sharps and negative counts flats.
        int signature;
        std::uint8_t accidental;
        int key;
    };
    // A written accidental replaces the signature instead of adding to it: F with a flat under one
    // sharp is 64, not 65. The last two rows fold negative keys into 0 to 127: position 126 is C4
    // = 60, so position 0, 18 octaves lower, is -156, and adding 256 gives 100.
    const Row rows[] = {
        {"treble G", 130, 1, 0, 0, 67},
        {"F sharp by one sharp", 129, 1, 1, 0, 66},
        {"F under one flat", 129, 1, -1, 0, 65},
        {"B flat by one flat", 132, 1, -1, 0, 70},
        {"B under one sharp", 132, 1, 1, 0, 71},
        {"E flat by three flats", 128, 1, -3, 0, 63},
        {"a natural cancels the signature", 129, 1, 1, kNatural, 65},
        {"a written flat over a sharp signature", 129, 1, 1, kFlat, 64},
        {"a sharp in parentheses still sounds", 128, 1, 0, kSharp | 0x04, 65},
        {"double sharp", 128, 1, 0, 0xC0, 66},
        {"double flat", 128, 1, 0, 0x30, 62},
        {"bass an octave down", 121, 2, 0, 0, 31},
        {"a clef change mark does not count", 128, 0x82, 0, 0, 43},
        {"no clef yet reads as treble", 128, 0, 0, 0, 64},
        {"an unknown clef reads as treble", 128, 11, 0, 0, 64},
        {"position 1 stays in the table", 1, 1, 0, 0, (2 - 156 + 12 * 0 + 128 * 2) % 128},
        {"position 0 stays in the table", 0, 1, 0, 0, (0 - 156 + 128 * 2) % 128},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keyOf(row.position, row.clef, row.signature, row.accidental), row.key);
    }
}

TEST(NoteKey, AccidentalsLastTheMeasure)
{
    // The calls share this memory and must keep their order. Entries belong to a position, not a
    // note name, so the E at 135 stays natural after a sharp at 128.
    AccidentalMemory memory{};
    EXPECT_EQ(NoteKey(128, 1, kSharp, memory, 0), 65) << "a sharp";
    EXPECT_EQ(NoteKey(128, 1, 0, memory, 0), 65) << "the same position later: still sharp";
    EXPECT_EQ(NoteKey(135, 1, 0, memory, 0), 76) << "the octave above is not altered";
    EXPECT_EQ(NoteKey(128, 1, kNatural, memory, 0), 64) << "a natural";
    EXPECT_EQ(NoteKey(128, 1, 0, memory, 2), 64) << "the natural holds against the signature";
    AccidentalMemory fresh{};
    EXPECT_EQ(NoteKey(129, 1, 0, fresh, 1), 66) << "a new measure reads the signature again";
}

TEST(NoteKey, PercussionPositionsTakeTheDrumSet)
{
    // Positions 120 to 144 are the playable range, both ends included, and one step outside gives
    // 0. The entry used is the position less 120, so 130 reads entry 10.
    EXPECT_EQ(keyOf(120, kPercussionClef), 36);
    EXPECT_EQ(keyOf(144, kPercussionClef), 81);
    EXPECT_EQ(keyOf(119, kPercussionClef), 0);
    EXPECT_EQ(keyOf(145, kPercussionClef), 0);
    std::array<std::uint8_t, kDrumSetEntries> block{};
    block.fill(40);
    SetDrumSetReader([&block] { return std::span<const std::uint8_t, kDrumSetEntries>(block); });
    EXPECT_EQ(keyOf(130, kPercussionClef), 40) << "the program's set";
    // The mark in the first entry switches the whole set to the default, although position 130
    // reads another entry. The reader returns a view of block, so the change is seen without
    // installing it again.
    block[0] = kDefaultDrumSetMark;
    EXPECT_EQ(keyOf(130, kPercussionClef), kDefaultDrumSet[10]) << "0xFF asks for the default";
    // The reader refers to the local block and must be removed before the block goes out of scope.
    SetDrumSetReader({});
    std::array<std::uint8_t, kDrumSetEntries> filled{};
    FillDefaultDrumSet(filled);
    EXPECT_EQ(filled, kDefaultDrumSet);
}

TEST(TrillNoteCount, ByLengthAndMode)
{
    struct Row {
        int ticks;
        // The two high bits choose the rule and the low six hold a number. With 64 the number is
        // the count itself, at least 1; with 128 it is a rate per quarter, rounded down: 48 ticks
        // at 3 give 1. A length of 768 is not scaled by the rate.
        std::uint8_t mode;
        int count;
    };
    const Row rows[] = {
        {384, 0, 12},      {192, 0, 8},      {96, 0, 4},         {24, 0, 4},
        {12, 0, 2},        {3, 0, 2},        {1, 0, 1},          {768, 0, 1},
        {96, 64 | 5, 5},   {96, 64, 1},      {384, 128 | 3, 12}, {384, 128 | 63, (4 * 63) & 0xFF},
        {192, 128 | 3, 6}, {96, 128 | 3, 3}, {48, 128 | 3, 1},   {24, 128 | 8, 2},
        {768, 128 | 3, 3}, {96, 192 | 9, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TrillNoteCount(row.ticks, row.mode), row.count)
            << row.ticks << " ticks, mode " << int(row.mode);
}
