// Musical time while a staff is exported: event durations, slices within a
// measure, measure starts across alternate endings; and the chunks of every
// barline type.

#include "niff/niff_barline.h"
#include "niff/niff_bytes.h"
#include "niff/niff_form.h"
#include "niff/niff_staff_clock.h"
#include "niff/niff_staff_groups.h"
#include "niff_test_support.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace
{

::testing::AssertionResult is(const CRational& value, std::uint32_t num, std::uint32_t den)
{
    // Terms are compared as they stand, not by value, so 2/4 does not pass for 1/2. The expected
    // numbers below therefore also fix whether a result comes out reduced.
    if (value.Num() == num && value.Den() == den)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << value.Num() << "/" << value.Den() << " instead of " << num << "/" << den;
}

// One row: the event's code, dots and a flag that is false for the rests, the measure it stands
// in, and the exact terms expected.
struct DurationCase {
    NiffEventValue value;
    CRational measure;
    std::uint32_t num, den;
};

TEST(NiffEventDuration, FromCodeAndDots)
{
    // From code 2 up, each step halves the value: 2 gives 1/1, 3 gives 1/2, 4 gives 1/4, 6 gives
    // 1/16. Each dot adds half of the part before it, so code 4 with two dots is 1/4 + 1/8 + 1/16
    // = 7/16. With 0x83 the low bits count measures, 3 x 3/4 = 9/4. In 0x14 with dots 0x21 the
    // nibbles 4 and 1 remain, a dotted quarter of 3/8.
    const DurationCase cases[] = {
        {{4, 0, true}, {4, 4}, 1, 4},
        {{4, 2, true}, {4, 4}, 7, 16},
        {{3, 1, true}, {3, 4}, 3, 4},
        {{6, 0, true}, {4, 4}, 1, 16},
        {{2, 0, true}, {3, 4}, 1, 1},
        // A whole rest lasts its measure.
        {{2, 0, false}, {3, 4}, 3, 4},
        {{1, 0, true}, {3, 4}, 3, 2},
        // The long: the shift of code - 2 would be negative.
        {{0, 0, true}, {4, 4}, 4, 1},
        {{0, 1, true}, {4, 4}, 6, 1},
        // Three measures of rest.
        {{0x83, 0, false}, {3, 4}, 9, 4},
        // Only the low nibbles count.
        {{0x14, 0x21, true}, {4, 4}, 3, 8},
    };
    for (const DurationCase& c : cases)
        EXPECT_TRUE(is(GetEventDuration(c.value, c.measure), c.num, c.den))
            << "code " << c.value.nCode << " dots " << c.value.nDots;
}

TEST(NiffStaffClock, DottedHalfFillsAThreeFourMeasure)
{
    NiffStaffClock clock;
    clock.rMeasureLength = {3, 4};
    clock.StartMeasure(1, 0);
    clock.NextSlice(0);
    EXPECT_TRUE(is(clock.rSliceTime, 0, 1));
    clock.AddEvent({3, 1, true});
    EXPECT_TRUE(is(clock.rEventDuration, 3, 4));
    // The closing barline: its event slice, then the next measure's start.
    clock.NextSlice(2);
    // The slice moves by the duration of the event before it: 0 + 3/4.
    EXPECT_TRUE(is(clock.rSliceTime, 3, 4));
    clock.StartMeasure(2, 0);
    // Slice time counts from the start of its measure, so it returns to 0 while the measure start
    // takes over the 3/4.
    EXPECT_TRUE(is(clock.rMeasureStart, 3, 4));
    EXPECT_TRUE(is(clock.rSliceTime, 0, 1));
}

TEST(NiffStaffClock, ChordAdvancesByItsShortestNote)
{
    NiffStaffClock clock;
    // No measure length is set here; the clock's own default supplies the 4/4 that caps the last
    // slice.
    clock.NextSlice(0);
    clock.AddEvent({4, 0, true});
    clock.AddEvent({5, 0, true});
    clock.NextSlice(0);
    // The quarter and the eighth sound together, so the next slice comes after 1/8, neither after
    // 1/4 nor after their sum of 3/8.
    EXPECT_TRUE(is(clock.rSliceTime, 1, 8));
    clock.AddEvent({2, 0, true});
    clock.NextSlice(0);
    // 1/8 + 1/1 would pass the end of the measure.
    EXPECT_TRUE(is(clock.rSliceTime, 4, 4));
}

TEST(NiffStaffClock, EventAtTheEndOfTheMeasureLastsNothing)
{
    NiffStaffClock clock;
    // The slice time is set straight to the end of the default measure. No room is left there, so
    // the quarter is cut to 0/1 instead of running past the barline.
    clock.rSliceTime = {4, 4};
    clock.AddEvent({4, 0, true});
    EXPECT_TRUE(is(clock.rEventDuration, 0, 1));
}

// With measures of 1/1, measure 1 starts at 0 and the first ending at 1/1. Measures 2 and 3 belong
// to it, so it ends at 3/1. Measure 4 goes back to 1/1 and would end at 2/1, which is shorter, so
// measure 5 goes on from 3/1. The recorded end is then cleared to 0/1.
TEST(NiffStaffClock, SecondEndingStartsWhereTheFirstDid)
{
    NiffStaffClock clock;
    clock.rMeasureLength = {1, 1};
    clock.StartMeasure(1, 0);
    clock.StartMeasure(2, 0x01); // first ending begins
    EXPECT_TRUE(is(clock.rEndingStart, 1, 1));
    clock.StartMeasure(3, 0);
    clock.StartMeasure(4, 0x12); // second ending: back to the first's start
    EXPECT_TRUE(is(clock.rMeasureStart, 1, 1));
    EXPECT_TRUE(is(clock.rEndingEnd, 3, 1));
    clock.StartMeasure(5, 0x10); // endings close: on after the longest pass
    EXPECT_TRUE(is(clock.rMeasureStart, 3, 1));
    EXPECT_TRUE(is(clock.rEndingEnd, 0, 1));
}

// An ending byte and a count, with the text and shape expected. A row that is not present expects
// no ending at all, and its text and shape are not compared.
struct EndingCase {
    int ending, count;
    bool present;
    const char* text;
    int shape;
};

TEST(NiffEnding, TextAndShape)
{
    // The low nibble is the number of the ending that begins and 0x10 marks one that closes. Shape
    // 1 is a beginning, 2 a close and 3 both, as in 0x12. A count of 2 from ending 1 gives "1.
    // 2."; a count of 0 still names one ending.
    const EndingCase cases[] = {
        {0x01, 2, true, "1. 2.", 1}, {0x01, 1, true, "1.", 1}, {0x03, 0, true, "3.", 1},
        {0x12, 1, true, "2.", 3},    {0x10, 0, true, "", 2},   {0x00, 3, false, "", 0},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.ending);
        const auto ending = DescribeEnding(c.ending, c.count);
        ASSERT_EQ(ending.has_value(), c.present);
        if (ending) {
            EXPECT_EQ(ending->strText, c.text);
            EXPECT_EQ(ending->nShape, c.shape);
        }
    }
}

struct BarlineCase {
    int type;
    const char* chunks; // "R2" repeat before, "1" thin, "2" thick, "R1" after
};

TEST(NiffBarline, EveryTypeAsChunks)
{
    // The rows run without a gap from 0x7f to 0x93, one past either end of the drawn types. The
    // outer two and 0x8d write no chunk, yet the call still answers true.
    const BarlineCase cases[] = {
        {0x7f, ""},          {0x80, "1"},           {0x81, "1"},         {0x82, "2"},
        {0x83, "1 1"},       {0x84, "1 2"},         {0x85, "2 1"},       {0x86, "1 1 R1"},
        {0x87, "R2 1 1"},    {0x88, "2 1 R1"},      {0x89, "R2 1 2"},    {0x8a, "R2 2 R1"},
        {0x8b, "R2 1 1 R1"}, {0x8c, "R2 1 2 1 R1"}, {0x8d, ""},          {0x8e, "2 2"},
        {0x8f, "2 2 R1"},    {0x90, "R2 2 2"},      {0x91, "R2 2 2 R1"}, {0x92, "1 1 1"},
        {0x93, ""},
    };
    CNiffForm form(NiffFourCC("NIFF"));
    form.NewChunkLengthTable(form.SetupList());
    form.AddPage();
    form.AddSystem();
    for (const BarlineCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Each type gets a staff of its own, so the members walked below come from this row alone,
        // while the form gathers all the rows for the check at the end.
        CNiffListChunk* staff = form.AddStaff();
        ASSERT_TRUE(WriteBarlineChunks(form, c.type, 2));
        std::string made;
        for (const CNiffChunk* chunk = staff->FirstMember(); chunk; chunk = chunk->Next()) {
            // The first eight bytes are the chunk's header, so the data begins at offset 8. A
            // barline's type is read there; a repeat has a fixed word there and its code at offset
            // 10.
            const std::string bytes = BytesOf(*chunk);
            if (!made.empty())
                made += ' ';
            if (chunk->Id() == NiffFourCC("rept")) {
                EXPECT_EQ(Hex(bytes.substr(8, 2)), "000a");
                made += "R" + std::to_string(int(bytes[10]));
            } else {
                ASSERT_EQ(chunk->Id(), NiffFourCC("barl"));
                EXPECT_EQ(Hex(bytes.substr(9, 3)), "020001");
                made += std::to_string(int(bytes[8]));
            }
        }
        EXPECT_EQ(made, c.chunks);
    }
    CTempFolder folder;
    // The tool reads all the rows back as one file; its output is shown if it finds fault.
    const ToolRun check = CheckFile(folder, FileOf(form));
    EXPECT_EQ(check.nExit, 0) << check.strOutput;
}

// An empty `main` stands for grace notes with no main note after them.
struct GraceCase {
    const char* name;
    std::optional<CRational> main;
    CRational sum;
    std::uint32_t num, den;
};

TEST(NiffGraceScale, FromTheMainNoteAndTheGraceValues)
{
    // Without a main note, or with a sum of zero that could not be divided by, the answer is 1/4.
    // Two quarters before an eighth get 1/8: 1/2 x 1/8 = 1/16, half of the main note.
    const GraceCase cases[] = {
        {"one eighth before a quarter", CRational(1, 4), {1, 8}, 1, 4},
        {"two quarters before an eighth", CRational(1, 8), {1, 2}, 1, 8},
        {"no main note", std::nullopt, {1, 8}, 1, 4},
        {"grace values summing to nothing", CRational(1, 4), {0, 1}, 1, 4},
    };
    // The empty optional becomes the null pointer by which the function is told there is no main
    // note.
    for (const GraceCase& c : cases)
        EXPECT_TRUE(is(NiffGraceScale(c.main ? &*c.main : nullptr, c.sum), c.num, c.den)) << c.name;
}

struct GroupCase {
    const char* name;
    std::vector<std::uint16_t> words;
    const char* groups; // "type:first-last" each, empty: no "grup" list
};

TEST(NiffStaffGroups, FromTheGroupWords)
{
    // One word per staff. 0x020 opens a type 3 group and 0x040 closes it; 0x200 and 0x400 do the
    // same for type 2. In the first row type 3 covers staves 0 to 1 and type 2 staves 1 to 2. With
    // 0x060 a group opens and closes on the same staff, giving 0-0.
    const GroupCase cases[] = {
        {"a brace and an overlapping grand staff", {0x020, 0x040 | 0x200, 0x400}, "3:0-1 2:1-2"},
        {"a brace of one staff", {0x060}, "3:0-0"},
        {"barline groups only", {0x004, 0x000}, ""},
        {"both ending on one staff", {0x220, 0x440}, "3:0-1 2:0-1"},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNiffForm form(NiffFourCC("NIFF"));
        form.AddPage();
        CNiffListChunk* system = form.AddSystem();
        ASSERT_TRUE(WriteStaffGroups(form, system, c.words));
        std::string made;
        // A system without groups has no member at all, so `made` stays empty and matches the row
        // with barline groups only.
        if (const CNiffChunk* list = system->FirstMember()) {
            const auto* groups = dynamic_cast<const CNiffListChunk*>(list);
            ASSERT_NE(groups, nullptr);
            EXPECT_EQ(groups->ListType(), NiffFourCC("grup"));
            for (const CNiffChunk* chunk = groups->FirstMember(); chunk; chunk = chunk->Next()) {
                const std::string bytes = BytesOf(*chunk);
                if (!made.empty())
                    made += ' ';
                // The type is at offset 8; the first and last staff are read from the single bytes
                // at 10 and 12, enough for the small staff numbers used here.
                made += std::to_string(int(bytes[8])) + ":" + std::to_string(int(bytes[10])) + "-" +
                        std::to_string(int(bytes[12]));
            }
        }
        EXPECT_EQ(made, c.groups);
    }
}

} // namespace
