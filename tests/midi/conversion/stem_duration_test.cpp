// How long a collected stem lasts: note values, dots, tuplets, rests that
// fill one or two measures, multi-measure rests and grace notes, and a
// tuplet of a zero ratio that a file may hold.

#include "midi/conversion/stem_duration.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Checks StemDuration on a hand-built stream and column, then the helpers that shorten grace notes
// and turn units into ticks. durationOf turns a table row into a stem record, an optional tuplet
// record and a filled slot, and returns the computed length. The test then reads the flags of that
// slot, because a rest that fills its measures is reported there and not in the return value.
// Lengths count 210 units to a tick and 96 ticks to a quarter.
enum class Tuplet { None, Start, Part };

struct DurationCase {
    const char* name;
    // In these rows 1 is a breve, 2 a whole, and 4 to 6 run from quarter to sixteenth; 0x83 is a
    // rest of three measures, with the count in the low bits.
    std::uint8_t value; // stem byte 16
    std::uint8_t dots;  // stem byte 17
    bool rest;
    int numerator;
    int log2Denominator;
    Tuplet tuplet;
    // The length is multiplied by normal and divided by actual: an eighth of 10080 units at 3:2
    // gives 10080 * 2 / 3 = 6720. With a zero in either place it stays 10080.
    std::array<std::uint8_t, 2> ratio; // actual, normal
    std::int32_t units;
    bool measureRest;
};

// A stem at offset 0 of a stream, with a tuplet record after it when the
// case has one; the column holds it in slot 0 with its time signature.
std::int32_t durationOf(const DurationCase& row, ChordColumn& column)
{
    // Sized for both records at once, because the views below point into the buffer and a later
    // resize could move it.
    std::vector<std::uint8_t> stream(sizeof(StemRecord) + sizeof(TupletRecord), 0);
    StemRecord& stem = StemView(stream.data());
    stem.m_bValue = row.value;
    stem.m_bDots = row.dots;
    stem.m_bShape = row.rest ? 0 : 0x18; // one head, stem up
    StemSlot& slot = column.stems[0];
    slot.stemOffset = 0;
    column.numerator = static_cast<std::uint8_t>(row.numerator);
    column.log2Denominator = static_cast<std::uint8_t>(row.log2Denominator);
    std::uint8_t* tuplet = stream.data() + sizeof(StemRecord);
    if (row.tuplet == Tuplet::Start) {
        TupletView(tuplet).m_abRatio[0] = row.ratio[0];
        TupletView(tuplet).m_abRatio[1] = row.ratio[1];
        // The slot finds its tuplet record by byte offset in the stream; the flag tells a start
        // record from a part record.
        slot.tuplets[0] = {1, static_cast<std::int32_t>(sizeof(StemRecord)), kTupletRefStart};
        slot.tupletCount = 1;
    } else if (row.tuplet == Tuplet::Part) {
        TupletPartView(tuplet).m_abRatio[0] = row.ratio[0];
        TupletPartView(tuplet).m_abRatio[1] = row.ratio[1];
        slot.tuplets[0] = {1, static_cast<std::int32_t>(sizeof(StemRecord)), 0};
        slot.tupletCount = 1;
    }
    return StemDuration(column, stream.data(), 0);
}

} // namespace

TEST(StemDuration, ValuesDotsTupletsAndMeasureRests)
{
    // A whole rest takes the measure's 288 ticks in 3/4, but keeps its own 384 in 5/4, where the
    // measure has 480. A breve rest covers two measures of 192 in 2/4, yet lasts its full 768 in
    // 3/4.
    const DurationCase cases[] = {
        {"quarter", 4, 0, false, 4, 2, Tuplet::None, {}, 96 * 210, false},
        {"double-dotted quarter", 4, 2, false, 4, 2, Tuplet::None, {}, 35280, false},
        {"eighth of a 3:2 tuplet start", 5, 0, false, 4, 2, Tuplet::Start, {3, 2}, 6720, false},
        {"eighth of a 3:2 tuplet part", 5, 0, false, 4, 2, Tuplet::Part, {3, 2}, 6720, false},
        {"quintuplet sixteenth rounds to the nearest unit",
         6,
         0,
         false,
         4,
         2,
         Tuplet::Start,
         {5, 4},
         (24 * 210 * 4 + 2) / 5,
         false},
        {"whole rest in 3/4 fills the measure",
         2,
         0,
         true,
         3,
         2,
         Tuplet::None,
         {},
         288 * 210,
         true},
        {"whole rest in 5/4 is a whole note", 2, 0, true, 5, 2, Tuplet::None, {}, 384 * 210, false},
        {"whole note in 3/4 is a whole note",
         2,
         0,
         false,
         3,
         2,
         Tuplet::None,
         {},
         384 * 210,
         false},
        {"breve rest in 2/4 fills two measures",
         1,
         0,
         true,
         2,
         2,
         Tuplet::None,
         {},
         384 * 210,
         true},
        {"breve rest in 3/4 is a breve", 1, 0, true, 3, 2, Tuplet::None, {}, 768 * 210, false},
        {"three-measure rest in 6/8", 0x83, 0, true, 6, 3, Tuplet::None, {}, 3 * 288 * 210, false},
        {"tuplet of actual number 0 is ignored",
         5,
         0,
         false,
         4,
         2,
         Tuplet::Start,
         {0, 2},
         48 * 210,
         false},
        {"tuplet of normal number 0 is ignored",
         5,
         0,
         false,
         4,
         2,
         Tuplet::Part,
         {3, 0},
         48 * 210,
         false},
    };
    for (const DurationCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new column for each row, so a measure-rest flag set by one row cannot show up in the
        // next.
        ChordColumn column;
        EXPECT_EQ(durationOf(row, column), row.units);
        EXPECT_EQ((column.stems[0].flags & kSlotMeasureRest) != 0, row.measureRest);
    }
}

TEST(StemDuration, GraceNotesLastAQuarterOfTheirValueAndUnitsRoundToTicks)
{
    EXPECT_EQ(GraceDuration(48 * 210), 2520);
    EXPECT_EQ(GraceDuration(3), 1) << "never nothing";
    EXPECT_EQ(UnitsToTicks(35280), 168);
    EXPECT_EQ(UnitsToTicks(104), 0);
    // Half a tick is 105 units, so 104 still rounds down.
    EXPECT_EQ(UnitsToTicks(105), 1) << "halves go up";
    EXPECT_EQ(UnitsToTicks(static_cast<std::int32_t>(kTimeFlag | 6720u)), 32)
        << "the flag bit is not part of the time";
}
