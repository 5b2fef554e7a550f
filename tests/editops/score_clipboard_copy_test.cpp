// Copying the selection into a clipboard block: the bytes of each kind of
// block, the tables and their maps, and what a copy leaves alone.

#include "editops/score_clipboard.h"
#include "editops/score_clipboard_copy.h"
#include "editops/score_clipboard_format.h"
#include "editops/selection_marks.h"
#include "score_clipboard_support.h"
#include "store/records/chord_records.h"
#include "store/text_cursor.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Size of the style table that opens a block: a 16-bit count, then kClipboardStyleSize bytes for
// each style of the score. The first content byte lies at this offset.
std::size_t stylesBytes(const ClipboardScore& s)
{
    return 2 + kClipboardStyleSize * s.host.m_Styles.Entries().size();
}

// Uses memcpy because fields follow one another without padding and may sit at odd offsets, where
// reading through a cast pointer would be undefined. The range is not checked, so the caller must
// know that the value fits in the block.
template <typename T> T readAt(const std::vector<std::uint8_t>& block, std::size_t at)
{
    T value{};
    std::memcpy(&value, block.data() + at, sizeof(T));
    return value;
}

TEST(ScoreClipboardCopy, OneMarkedChordIsOneStaffContentBlock)
{
    ClipboardScore s({1, 1, 1, 1});
    StaveWriter writer = s.At(0, 0, 0);
    writer.Record(OT_CLEF);
    const int chord = writer.Chord(300, {StemPlan{}});
    // In the stave the stem follows the chord's 24 bytes directly. In the block it comes one byte
    // later, because the copy adds the lyric's zero even when there is no lyric.
    const int stem = chord + 24;
    // The note head stays unmarked, yet it is expected in the block: the marked chord and stem
    // bring it along.
    s.MarkRecords(0, 0, 0, {chord, stem});
    CMemoryScoreClipboard clipboard;
    const int size = CopySelectionToClipboard(s.score.header, clipboard);
    const std::vector<std::uint8_t> block = clipboard.GetScoreBlock();
    ASSERT_EQ(static_cast<std::size_t>(size), block.size());

    // The chord (24 + lyric zero), its stem and its note head.
    const int length = 24 + 1 + 36 + 18;
    const std::size_t head = stylesBytes(s);
    // 27 is the 11 bytes before the records (1 + 2 + 4 + 4) plus the 16 zeros after them; the last
    // 1 is the end mark. With a length of 79 that makes 107 bytes after the styles.
    ASSERT_EQ(block.size(), head + length + 27 + 1);
    EXPECT_EQ(readAt<std::uint16_t>(block, 0), s.host.m_Styles.Entries().size());
    EXPECT_EQ(block[head], SCK_STAFF_CONTENT);
    EXPECT_EQ(readAt<std::int16_t>(block, head + 1), 40);
    EXPECT_EQ(readAt<std::int32_t>(block, head + 3), 0) << "the clef record's code";
    EXPECT_EQ(readAt<std::int32_t>(block, head + 7), 0);
    const std::size_t records = head + 11;
    EXPECT_EQ(std::memcmp(block.data() + records, "vrte", 4), 0);
    // Boxes are shifted so that the leftmost copied record begins at 0: the chord written at 300
    // now spans 0 to 12.
    EXPECT_EQ(readAt<std::int16_t>(block, records + 8), 0) << "box left";
    EXPECT_EQ(readAt<std::int16_t>(block, records + 12), 12) << "box right";
    EXPECT_EQ(block[records + 5] & kObjSelected, 0);
    // 25 is the chord's 24 bytes and its lyric zero; the stem's 36 bytes then put the note at 61.
    EXPECT_EQ(std::memcmp(block.data() + records + 25, "stem", 4), 0);
    EXPECT_EQ(std::memcmp(block.data() + records + 61, "not~", 4), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(block.end() - 17, block.end() - 1),
              std::vector<std::uint8_t>(16, 0));
    EXPECT_EQ(block.back(), 0);
    EXPECT_TRUE(StaveStreamOf(s.Stave(0, 0, 0))[chord + 5] & kObjSelected)
        << "the score keeps its marks";

    ScoreClipboardLayout layout;
    ExpectBothReadersAccept(block, layout);
    ASSERT_EQ(layout.m_aStaffContents.size(), 1u);
    EXPECT_EQ(layout.m_aStaffContents[0].m_aRecords.size(), 3u);
}

// Two systems of one page, staves of staff types 3 and 7 and parts 2 and 5,
// a barline with its MIDI handle and measure number in each stave.
struct TwoMarkedSystems : ClipboardScore {
    TwoMarkedSystems() : ClipboardScore({1, 1, 2, 2})
    {
        // The tables are filled so that entry n carries the number n. After the copy drops unused
        // entries and renumbers the rest, the value inside an entry still tells where it came
        // from.
        score.context->m_StaffTypes.m_nCount = 8;
        for (int n = 0; n < 8; ++n)
            score.context->m_StaffTypes.m_aTypes[n].m_nLineCount = static_cast<std::int16_t>(n);
        score.context->m_Templates.m_awHeader[0] = 12;
        for (int n = 0; n < 12; ++n)
            score.context->m_Templates.m_aEntries[n].m_nProgram = static_cast<std::int16_t>(n);
        SystemStaffTable& master = score.context->m_aCursors[0].m_pScorePart->m_Master;
        master.m_nCount = 6;
        for (int n = 0; n < 6; ++n) {
            master.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
            std::snprintf(score.context->m_aCursors[0].m_pScorePart->m_aParts[n].m_szName, 128,
                          "part %d", n);
        }
        for (int sys = 0; sys < 2; ++sys) {
            for (int t = 0; t < 2; ++t) {
                StaveWriter writer = At(0, sys, t);
                barline = writer.Barline(500);
                std::uint8_t* record = writer.At(barline);
                record[16] = 0x34;
                record[20] = 7;
            }
            // At leaves cursor 0 on the stave it was asked for, so after the inner loop m_pSystem
            // is the system of this round.
            SystemStaffTable& table = score.context->m_aCursors[0].m_pSystem->m_StaffTable;
            table.m_nCount = 2;
            // Part 2 has type 3 and part 5 has type 7. The voices name templates 4, 9 and 0 with
            // repeats, so the copy has to map duplicates to one new index.
            table.m_aEntries[0] = {0, 2, 1, 3, {4, 4, 9, 0}, 100, 0};
            table.m_aEntries[1] = {0, 5, 2, 7, {9, 0, 0, 0}, 100, 0};
            EXPECT_TRUE(score.SelectStave(0, 0, 0, sys, 0));
            SetSelectionFlags(score.context, SL_SYSTEM, true);
            score.context->m_aCursors[0].m_pPage->m_abKept[0] |= kHoldsSelection;
        }
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 0));
    }
    // One offset serves all four staves, since the same single write into each puts the barline in
    // the same place.
    int barline = 0;
};

TEST(ScoreClipboardCopy, TwoMarkedSystemsMakeOneRunWithCompactedTables)
{
    TwoMarkedSystems s;
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(s.score.context);
    ScoreClipboardLayout layout;
    ExpectBothReadersAccept(block, layout);
    const std::size_t head = stylesBytes(s);
    // A run is the kind, a 16-bit count, the kind again, one set of tables and then the systems,
    // so 1 + 2 + 1 bytes put the tables at head + 4. The tables are shared, so they must cover
    // what either system uses.
    EXPECT_EQ(block[head], SCK_SYSTEM);
    EXPECT_EQ(readAt<std::uint16_t>(block, head + 1), 2);
    EXPECT_EQ(block[head + 3], SCK_SYSTEM);
    ASSERT_EQ(layout.m_aSystems.size(), 2u);
    EXPECT_EQ(layout.m_nTablesOffset, head + 4);
    EXPECT_EQ(layout.m_aSystems[0].m_nImageOffset, head + 4 + sizeof(ScoreTablesImage));

    const auto tables = readAt<ScoreTablesImage>(block, layout.m_nTablesOffset);
    // Types 3 and 7 move down to 0 and 1 in their old order, and the count shrinks from 8 to 2.
    EXPECT_EQ(tables.m_StaffTypes.m_nCount, 2);
    EXPECT_EQ(tables.m_StaffTypes.m_aTypes[0].m_nLineCount, 3);
    EXPECT_EQ(tables.m_StaffTypes.m_aTypes[1].m_nLineCount, 7);
    EXPECT_EQ(tables.m_Templates.m_awHeader[0], 3) << "templates 0, 4 and 9";
    EXPECT_EQ(tables.m_Templates.m_aEntries[1].m_nProgram, 4);
    EXPECT_EQ(tables.m_Templates.m_aEntries[2].m_nProgram, 9);
    EXPECT_EQ(tables.m_Master.m_nCount, 2) << "parts 2 and 5";
    EXPECT_STREQ(tables.m_aParts[0].m_szName, "part 2");
    EXPECT_STREQ(tables.m_aParts[1].m_szName, "part 5");
    EXPECT_EQ(tables.m_Master.m_aEntries[1].m_bPart, 1);

    // Indexes inside the images must follow the compacted tables. A staff type left at 3 or a part
    // left at 5 would point past the two entries that remain.
    for (const ClipboardSystem& system : layout.m_aSystems) {
        const auto image = readAt<ScoreSystemImage>(block, system.m_nImageOffset);
        EXPECT_EQ(image.m_abKept[0] & kNodeSelected, 0);
        const StaffEntry& first = image.m_StaffTable.m_aEntries[0];
        const StaffEntry& second = image.m_StaffTable.m_aEntries[1];
        EXPECT_EQ(first.m_bStaffType, 0);
        EXPECT_EQ(second.m_bStaffType, 1);
        EXPECT_EQ(first.m_bPart, 0);
        EXPECT_EQ(second.m_bPart, 1);
        // Templates 0, 4 and 9 now sit at 0, 1 and 2, so {4, 4, 9, 0} becomes {1, 1, 2, 0}.
        EXPECT_EQ(std::vector<int>(first.m_abVoiceTemplates, first.m_abVoiceTemplates + 4),
                  (std::vector<int>{1, 1, 2, 0}));
        ASSERT_EQ(system.m_aStaves.size(), 2u);
        for (const ClipboardStave& stave : system.m_aStaves) {
            // The records begin after the 44-byte stave header, and the barline's offset counts
            // from there.
            const std::uint8_t* record = block.data() + stave.m_nOffset + 44 + s.barline;
            EXPECT_EQ(std::memcmp(record, "barl", 4), 0);
            EXPECT_EQ(readAt<std::uint16_t>(block, stave.m_nOffset + 44 + s.barline + 16), 0);
            EXPECT_EQ(readAt<std::uint16_t>(block, stave.m_nOffset + 44 + s.barline + 20), 0);
            EXPECT_EQ(block[stave.m_nOffset] & kNodeSelected, 0);
        }
    }
    EXPECT_EQ(s.Stave(0, 1, 1)[44 + s.barline + 16], 0x34) << "the score keeps its barline";
}

TEST(ScoreClipboardCopy, AMarkedScorePartIsCopiedWhole)
{
    ClipboardScore s({1, 2, 2, 1});
    s.At(1, 1, 0).Chord(300, {StemPlan{}});
    // The cursor stands on the second system of the second page, yet both pages must be copied,
    // since the mark is on the score part.
    ASSERT_TRUE(s.score.SelectStave(0, 0, 1, 1, 0));
    SetSelectionFlags(s.score.context, SL_SCOREPART, true);
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(s.score.context);
    ScoreClipboardLayout layout;
    ExpectBothReadersAccept(block, layout);
    EXPECT_EQ(layout.m_nKind, 5);
    ASSERT_EQ(layout.m_aPages.size(), 2u);
    EXPECT_EQ(layout.m_aPages[1].m_aSystems.size(), 2u);
    EXPECT_EQ(layout.m_aPages[1].m_aSystems[1].m_aStaves.size(), 1u);
    const auto part = readAt<ScorePartImage>(block, layout.m_nScorePartOffset);
    EXPECT_EQ(part.m_bFlags & kNodeSelected, 0);
    EXPECT_EQ(part.m_nPageCount, 2);
}

TEST(ScoreClipboardCopy, StaffContentNeverCrossesASystem)
{
    ClipboardScore s({1, 1, 2, 3});
    const int first = s.At(0, 0, 1).Chord(400, {StemPlan{}});
    const int text = s.At(0, 0, 2).Record(OT_DYNS, {250, 0, 270, 20});
    const int later = s.At(0, 1, 0).Chord(100, {StemPlan{}});
    s.MarkRecords(0, 0, 1, {first, first + 24});
    s.MarkRecords(0, 0, 2, {text});
    s.MarkRecords(0, 1, 0, {later, later + 24});
    // Cursor 0 is on the second system while the contents come from the first, so the cursor's
    // place does not choose the system.
    ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 1, 0));
    const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(s.score.context);
    ScoreClipboardLayout layout;
    ExpectBothReadersAccept(block, layout);
    ASSERT_EQ(layout.m_aStaffContents.size(), 2u) << "staves 1 and 2 of the first system";
    // One shift serves all staves of the copy. The leftmost record is the dynamics at 250, so 250
    // is taken off both: it lands at 0 and the chord written at 400 lands at 150, which keeps
    // their distance.
    const ClipboardStaffContent& dynamics = layout.m_aStaffContents[1];
    EXPECT_EQ(readAt<std::int16_t>(block, dynamics.m_aRecords[0].m_nOffset + 8), 0)
        << "the leftmost record of all staves starts at 0";
    const ClipboardStaffContent& chord = layout.m_aStaffContents[0];
    EXPECT_EQ(readAt<std::int16_t>(block, chord.m_aRecords[0].m_nOffset + 8), 150);
}

TEST(ScoreClipboardCopy, NothingMarkedLeavesTheClipboardAlone)
{
    ClipboardScore s({1, 1, 1, 1});
    s.At(0, 0, 0).Chord(300, {StemPlan{}});
    CMemoryScoreClipboard clipboard;
    const std::uint8_t previous[] = {1, 2, 3};
    // This is the first set, so m_nSets still being 1 at the end shows that the copy wrote
    // nothing, not even the same bytes.
    clipboard.SetScoreBlock(previous, sizeof previous);
    EXPECT_EQ(CopySelectionToClipboard(s.score.header, clipboard), 0);
    EXPECT_EQ(clipboard.GetScoreBlock(), std::vector<std::uint8_t>({1, 2, 3}));
    EXPECT_EQ(clipboard.m_nSets, 1);
}

TEST(ScoreClipboardCopy, ARefusingClipboardGivesNoSize)
{
    ClipboardScore s({1, 1, 1, 1});
    const int chord = s.At(0, 0, 0).Chord(300, {StemPlan{}});
    s.MarkRecords(0, 0, 0, {chord, chord + 24});
    CMemoryScoreClipboard clipboard;
    // The refusal lasts for one copy: the second succeeds without m_bRefuse being reset here,
    // which also shows that the score's marks survived the failed try.
    clipboard.m_bRefuse = true;
    EXPECT_EQ(CopySelectionToClipboard(s.score.header, clipboard), 0);
    EXPECT_FALSE(CanPasteScore(clipboard));
    EXPECT_GT(CopySelectionToClipboard(s.score.header, clipboard), 0);
    EXPECT_TRUE(CanPasteScore(clipboard));
}

// A text whose string names a style the score does not have: the copy goes
// on and marks no style used, in a stave block and in staff content alike.
TEST(ScoreClipboardCopy, TextStylesAreMarkedUsedAndABadIndexCountsAsNone)
{
    for (bool wholeSystem : {true, false}) {
        SCOPED_TRACE(wholeSystem ? "stave block" : "staff content");
        ClipboardScore s({1, 1, 1, 1});
        s.At(0, 0, 0);
        CTextCursor good(&s.host, 0, -1);
        const int goodText = good.Insert({300, 100, 340, 120}, "good");
        ASSERT_GT(goodText, 0);
        ASSERT_EQ(good.SetTextAttr(2), 2);
        CTextCursor bad(&s.host, 0, -1);
        const int badText = bad.Insert({400, 100, 440, 120}, "bad");
        ASSERT_GT(badText, 0);
        // Damage the second string's style index.
        std::uint8_t* entry = bad.GetTextEntry();
        ASSERT_NE(entry, nullptr);
        const std::uint16_t damaged = 999;
        // The style index is the 16-bit value 2 bytes into the string's entry. It is overwritten
        // in place, so the copy meets index 999 in the stave's own data.
        std::memcpy(entry + 2, &damaged, 2);
        if (wholeSystem) {
            SetSelectionFlags(s.score.context, SL_SYSTEM, true);
            s.score.context->m_aCursors[0].m_pPage->m_abKept[0] |= kHoldsSelection;
        } else {
            s.MarkRecords(0, 0, 0, {goodText, badText});
        }
        ASSERT_TRUE(s.score.SelectStave(0, 0, 0, 0, 0));
        const std::vector<std::uint8_t> block = BuildScoreClipboardBlock(s.score.context);
        ScoreClipboardLayout layout;
        ExpectBothReadersAccept(block, layout);
        // The flag word lies 128 bytes into a style entry, so that of style 2 is at 2 + 2 *
        // kClipboardStyleSize + 128. Checking the other styles as well shows that 999 was not
        // turned into some valid index.
        for (std::size_t n = 0; n < s.host.m_Styles.Entries().size(); ++n)
            EXPECT_EQ(readAt<std::uint32_t>(block, 2 + n * kClipboardStyleSize + 128) &
                          kTextStyleUsed,
                      n == 2 ? 1u : 0u)
                << "style " << n;
    }
}

} // namespace
