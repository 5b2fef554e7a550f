// The Transpose settings and their block: a fresh install's defaults, every
// field through the block and back, and fields from a settings file brought
// into their ranges.

#include "app/app_settings.h"
#include "dialogs/transpose/transpose_settings.h"

#include <gtest/gtest.h>

// Checks how the transpose settings move between their object and a packed block, in which word 0
// holds the flags and bytes 2 to 6 hold type, direction, half steps, octaves and strategy. Load
// falls back to the defaults when bit 15 of word 0 is set, and otherwise reads each number as a
// signed byte and limits it. Store writes the same layout, so a block filled by one object can be
// read by another. The tests use blocks of their own, apart from the check of the default
// settings, which writes the shared g_TranspBlock.
TEST(TransposeSettings, AFreshInstallGivesKeyClosestLinkedAccidentalsAndSymbols)
{
    TranspBlock block;
    block.SetWord(0, 0x8000); // the built-in default: never stored
    CTransposeSettings settings;
    // Starts away from the default type, so the comparison below shows that Load itself puts the
    // defaults back.
    settings.m_nType = kTransposeClef;
    settings.Load(block);
    EXPECT_EQ(settings, CTransposeSettings());
    EXPECT_EQ(settings.m_nType, kTransposeKey);
    EXPECT_EQ(settings.m_nDirection, kClosest);
    EXPECT_EQ(settings.m_nStrategy, kLinkAccidentalsToKey);
    EXPECT_TRUE(settings.m_bTransposeSymbols);
    EXPECT_FALSE(settings.m_bEnharmonic);

    ApplyDefaultTransposeSettings();
    EXPECT_EQ(g_TranspBlock.Word(0), 0x0004) << "bit 15 cleared, symbols on";
    EXPECT_EQ(g_TranspBlock.Byte(2), kTransposeKey);
    EXPECT_EQ(g_TranspBlock.Byte(3), kClosest);
    EXPECT_EQ(g_TranspBlock.Byte(6), kLinkAccidentalsToKey);
}

TEST(TransposeSettings, EveryFieldGoesThroughTheBlock)
{
    CTransposeSettings settings;
    settings.m_nType = kTransposePitch;
    settings.m_nDirection = kDown;
    settings.m_nHalfSteps = -12;
    settings.m_bEnharmonic = true;
    settings.m_nOctaves = -2;
    settings.m_bAdjustStems = true;
    settings.m_bTransposeSymbols = false;
    settings.m_bAskNewChordSymbol = true;
    settings.m_bMoveRests = true;
    settings.m_nStrategy = kKeepLineOrSpace;
    TranspBlock block;
    settings.Store(block);
    // 0x001B is bits 0, 1, 3 and 4: the four flags set above. Bit 2 stays clear because symbols
    // are off, the same bit that makes the default word 0x0004.
    EXPECT_EQ(block.Word(0), 0x001B);
    EXPECT_EQ(block.Byte(4), 0xF4) << "-12 as a signed byte";
    CTransposeSettings read;
    read.Load(block);
    EXPECT_EQ(read, settings);
}

TEST(TransposeSettings, FieldsFromTheFileAreBroughtIntoTheirRanges)
{
    struct Row {
        const char* name;
        int offset;
        int stored;
        // A pointer to member lets a single loop check a different field in each row.
        int CTransposeSettings::*field;
        int read;
    };
    // Values beyond an end go to the nearest bound, not to the default: type 5 reads as pitch
    // although the default type is key.
    const Row rows[] = {
        {"type 5", 2, 5, &CTransposeSettings::m_nType, kTransposePitch},
        {"type -3", 2, -3, &CTransposeSettings::m_nType, kTransposeClef},
        {"direction 9", 3, 9, &CTransposeSettings::m_nDirection, kClosest},
        {"direction -4", 3, -4, &CTransposeSettings::m_nDirection, kDown},
        {"100 half steps", 4, 100, &CTransposeSettings::m_nHalfSteps, 12},
        {"-100 half steps", 4, -100, &CTransposeSettings::m_nHalfSteps, -12},
        {"7 octaves", 5, 7, &CTransposeSettings::m_nOctaves, 2},
        {"-7 octaves", 5, -7, &CTransposeSettings::m_nOctaves, -2},
        {"strategy 3", 6, 3, &CTransposeSettings::m_nStrategy, kLinkAccidentalsToKey},
        {"strategy -1", 6, -1, &CTransposeSettings::m_nStrategy, kKeepLineOrSpace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TranspBlock block;
        // Stored defaults fill the block first, so the byte changed next is the only one out of
        // range.
        CTransposeSettings().Store(block);
        // The narrowing keeps the sign bits: -100 is stored as 0x9C. Read as unsigned that would
        // be 156 and end at 12 instead of -12.
        block.SetByte(row.offset, static_cast<std::uint8_t>(static_cast<std::int8_t>(row.stored)));
        CTransposeSettings settings;
        settings.Load(block);
        EXPECT_EQ(settings.*row.field, row.read);
    }
}
