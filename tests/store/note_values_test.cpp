// Note value words, durations and the tempo conversions of metronome marks.

#include "store/note_values.h"
#include "store/records/mark_records.h"
#include "store/tagged_cursors.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

// The low byte of the word holds the value code and the next byte the dots.
TEST(NoteValues, Durations)
{
    struct Row {
        const char* name;
        int word;
        int duration;
    };
    // A quarter is 16384, and each dot adds half of what was added before: a dotted quarter is
    // 16384 + 8192 = 24576, a double-dotted eighth 8192 + 4096 + 2048 = 14336. In 0x1104 the dots
    // byte is 0x11, whose low nibble leaves one dot.
    const Row rows[] = {
        {"quarter", 0x0004, 16384},
        {"code 0 reads as a quarter", 0x0000, 16384},
        {"whole", 0x0002, 65536},
        {"double whole", 0x0001, 131072},
        {"half", 0x0003, 32768},
        {"eighth", 0x0005, 8192},
        {"two-hundred-fifty-sixth", 0x000A, 256},
        {"dotted quarter", 0x0104, 24576},
        {"double-dotted eighth", 0x0205, 14336},
        {"dots past the low nibble do not count", 0x1104, 24576},
        {"code 11 counts as a quarter", 0x000B, 16384},
        {"code 19 counts as a quarter", 0x0013, 16384},
        {"code 0x7F counts as a quarter", 0x007F, 16384},
        {"dotted code 0xFF counts as a dotted quarter", 0x01FF, 24576},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NoteValueDuration(row.word), row.duration) << row.name;
}

TEST(NoteValues, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(5, 1, 2), 3);
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(5, -1, 2), -3);
    EXPECT_EQ(MulDiv(-5, 1, -2), 3);
    EXPECT_EQ(MulDiv(7, 1, 3), 2);
    // 0x40000000 * 4 is 2 to the power 32, and only the division by 8 brings it back into 32 bits.
    EXPECT_EQ(MulDiv(0x40000000, 4, 8), 0x20000000) << "the product needs 64 bits";
    // -1 reports a zero divisor and an overflow alike, and is also an ordinary quotient, so a
    // caller can't tell them apart by the result.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1) << "does not fit";
    // 80 dotted quarters a minute last as long as 80 * 24576 / 16384 = 120 quarters.
    EXPECT_EQ(QuarterTempoOf(80, 0x0104), 120);
    EXPECT_EQ(QuarterTempoOf(45, 0x0003), 90);
    // Code 0xFF counts as a quarter, so the tempo comes back unchanged.
    EXPECT_EQ(QuarterTempoOf(100, 0x00FF), 100) << "no division by a zero duration";
}

namespace
{

// A metronome mark inserted into a placed stave.
struct MarkStave : PlacedStave {
    // Starts without a position; a successful insert puts it on the new mark, which record() then
    // reads.
    CTempoMarkCursor mark{&host, 0, -1};
    const MetronomeRecord& record()
    {
        return *reinterpret_cast<const MetronomeRecord*>(mark.GetObject());
    }
    int insert(int word, int tempo) { return mark.Insert({400, 210, 440, 230}, word, tempo); }
};

} // namespace

TEST(TempoMarks, InsertFillsInAQuarterAt120)
{
    MarkStave s;
    // Word 0 and tempo 0 are both replaced in the stored record, not just when it is read.
    ASSERT_GE(s.insert(0, 0), 0);
    EXPECT_EQ(s.record().m_bValue, 4);
    EXPECT_EQ(s.record().m_bDots, 0);
    EXPECT_EQ(s.record().m_wTempo, 120);
    EXPECT_EQ(s.mark.GetQuarterTempo(), 120);

    MarkStave dotted;
    ASSERT_GE(dotted.insert(0x0104, 80), 0);
    EXPECT_EQ(dotted.mark.GetQuarterTempo(), 120);
    // Only the tempo is cleared. The dotted quarter stays, so the 120 read in its place becomes
    // 120 * 3 / 2 = 180.
    reinterpret_cast<MetronomeRecord*>(dotted.mark.GetObject())->m_wTempo = 0;
    EXPECT_EQ(dotted.mark.GetQuarterTempo(), 180) << "a tempo of 0 reads as 120";
}

TEST(TempoMarks, SetQuarterTempo)
{
    struct Row {
        const char* name;
        int quarterTempo;
        int word;
        int storedValue, storedDots, storedTempo;
    };
    // The stored tempo counts the mark's own note value: 100 quarters are 100 * 16384 / 24576 =
    // 66.7 dotted quarters, stored as 67. In 0x0300 the code is 0, so its three dots are dropped
    // along with it.
    const Row rows[] = {
        {"a negative tempo counts by its size", -90, 0x0003, 3, 0, 45},
        {"a zero code resets the dots too", 90, 0x0300, 4, 0, 90},
        {"dotted quarter", 120, 0x0104, 4, 1, 80},
        {"eighth", 60, 0x0005, 5, 0, 120},
        {"rounded to the nearest", 100, 0x0104, 4, 1, 67},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MarkStave s;
        // Begins as a plain quarter at 120, so a differing field in the row must have been written
        // by SetQuarterTempo.
        ASSERT_GE(s.insert(4, 120), 0);
        EXPECT_EQ(s.mark.SetQuarterTempo(row.quarterTempo, row.word), row.storedTempo);
        EXPECT_EQ(s.record().m_bValue, row.storedValue);
        EXPECT_EQ(s.record().m_bDots, row.storedDots);
        EXPECT_EQ(s.record().m_wTempo, row.storedTempo);
    }
    // A cursor without a mark answers -1 to both calls.
    CTempoMarkCursor none;
    EXPECT_EQ(none.SetQuarterTempo(90, 4), -1);
    EXPECT_EQ(none.GetQuarterTempo(), -1);
}

TEST(TempoMarks, NoteRatio)
{
    struct Row {
        const char* name;
        int word;
        int numerator, denominator;
    };
    // The ratio is a fraction of a whole note: a double-dotted half is 1/2 + 1/4 + 1/8 = 7/8. It
    // isn't reduced, so a dotted double whole gives 6/2 and not 3/1.
    const Row rows[] = {
        {"quarter", 0x0004, 1, 4},
        {"dotted quarter", 0x0104, 3, 8},
        {"double-dotted quarter", 0x0204, 7, 16},
        {"double-dotted half", 0x0203, 7, 8},
        {"whole", 0x0002, 1, 1},
        {"double whole", 0x0001, 2, 1},
        {"dotted double whole", 0x0101, 6, 2},
        {"code 0 is a quarter", 0x0000, 1, 4},
        {"sixteenth", 0x0006, 1, 16},
    };
    for (const Row& row : rows) {
        CTempoMarkCursor mark;
        // The ratio needs just the record, so a detached one without a score will do.
        ASSERT_TRUE(mark.CreateDetached());
        auto* record = reinterpret_cast<MetronomeRecord*>(mark.GetObject());
        EXPECT_TRUE(HasTag(record, "temk"));
        record->m_bValue = static_cast<std::uint8_t>(row.word & 0xFF);
        record->m_bDots = static_cast<std::uint8_t>(row.word >> 8);
        int numerator = 0;
        int denominator = 0;
        ASSERT_TRUE(mark.GetNoteRatio(numerator, denominator)) << row.name;
        EXPECT_EQ(numerator, row.numerator) << row.name;
        EXPECT_EQ(denominator, row.denominator) << row.name;
    }
}
