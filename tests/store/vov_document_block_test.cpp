// The program's one "VOVDocument" block: it starts as the setting's default
// resource, and every reader reads it.

#include "platform/resource_blob.h"
#include "platform/vov_document_block.h"
#include "platform/vov_document_tables.h"
#include "vovdoc/vov_format.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(VovDocumentBlock, StartsAsTheSettingsDefaultResource)
{
    const platform::CResourceBlob blob(kVovDocumentSettingId);
    // The size must be asserted before the comparison, which walks the blob for the full length of
    // the built-in table and would run past the end of a shorter one.
    ASSERT_EQ(blob.Size(), static_cast<std::size_t>(kVovDocumentBlockSize));
    EXPECT_TRUE(std::equal(kBuiltInVovDocument.begin(), kBuiltInVovDocument.end(),
                           blob.Bytes().begin()));

    // Built from the built-in bytes rather than g_VovDocBlock, so the expected values don't depend
    // on what the program's block holds at the time.
    const VovDocumentBlock block{{kBuiltInVovDocument}};
    struct Row {
        const char* name;
        int value;
        int expected;
    };
    const Row rows[] = {
        {"crescendo start", block.CrescendoStart(), 50},
        {"crescendo end", block.CrescendoEnd(), 105},
        {"decrescendo start", block.DecrescendoStart(), 105},
        {"decrescendo end", block.DecrescendoEnd(), 50},
        {"accelerando start", block.AccelerandoStart(), 100},
        {"accelerando end", block.AccelerandoEnd(), 150},
        {"second accelerando start", block.SecondAccelerandoStart(), 100},
        {"second accelerando end", block.SecondAccelerandoEnd(), 35},
        {"ritardando start", block.RitardandoStart(), 100},
        {"ritardando end", block.RitardandoEnd(), 35},
        {"overlap notes off", block.OverlapNotes(), false},
        {"second option word", static_cast<int>(block.OptionWord2()), 0x13},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
}

// What the settings loader puts into the program's block is what the score
// file reader reads.
TEST(VovDocumentBlock, EveryReaderReadsTheProgramsBlock)
{
    // The block is global, so it is copied here and put back at the end; the checks between are
    // EXPECTs, which don't leave the test early and skip the restore.
    const VovDocumentBlock saved = g_VovDocBlock;
    g_VovDocBlock.SetByte(57 + 5, 77);
    // Tempo marks are counted from 1 and take two bytes each: mark 3 is the word at 74 + 2 * 2 =
    // 78.
    g_VovDocBlock.SetWord(74 + 2 * 2, 144);
    EXPECT_EQ(GetDynamicsVelocity(5), 77);
    EXPECT_EQ(GetTempoMarkBpm(3), 144);
    // Takes the plain offset, 62, and must return the 77 just written, not the built-in byte.
    EXPECT_EQ(VovDefaultByte(57 + 5), 77);
    g_VovDocBlock = saved;
}
