// The staff state a staff conversion carries over records, and the repeat
// flags of barline codes.

#include "measure_stream.h"
#include "midi/conversion/staff_conversion.h"
#include "midi/conversion/staff_state.h"

#include <gtest/gtest.h>

namespace
{

// Runs table-driven checks of StepStaffState: each case writes fields into one record, steps a
// state over it and compares the result with an expected state. The small builders start from a
// default StaffState and set just the fields under test, so a step that also disturbs another
// compared field fails its case. A second table checks the two repeat predicates on plain barline
// codes, with no record involved.
struct StateCase {
    const char* name;
    int type;
    void (*fill)(std::uint8_t* record);
    StaffState before;
    StaffState expected;
};

// Sharps count up from zero and flats count down, so three flats is -3; in the record the
// direction comes from m_bKind, not from the count.
StaffState withKey(int key)
{
    StaffState state;
    state.key = static_cast<std::int8_t>(key);
    return state;
}

// The denominator is held as a power of two: 3/8 is stored as 3 and 3, 2/2 as 2 and 1.
StaffState withTime(int numerator, int log2Denominator)
{
    StaffState state;
    state.numerator = static_cast<std::uint8_t>(numerator);
    state.log2Denominator = static_cast<std::uint8_t>(log2Denominator);
    return state;
}

// Two bits a voice: one octave on voice 1 is 1 shifted left by 2, which is 4. 85 is 01 in all four
// pairs, 255 is 11 in all four.
StaffState withOctaves(std::uint8_t octaves)
{
    StaffState state;
    state.octaveLines = octaves;
    return state;
}

// A field added to StaffState goes unchecked by these tests until it is compared here too.
bool same(const StaffState& a, const StaffState& b)
{
    return a.clef == b.clef && a.key == b.key && a.numerator == b.numerator &&
           a.log2Denominator == b.log2Denominator && a.openSlurs == b.openSlurs &&
           a.hairpinVoices == b.hairpinVoices && a.crescWord == b.crescWord &&
           a.octaveLines == b.octaveLines;
}

} // namespace

TEST(StaffState, RecordsChangeTheStateTheyCarry)
{
    const StateCase cases[] = {
        {"time 0 over 2 is 2/2",
         OT_TMSG,
         [](std::uint8_t* r) {
             TimeSignatureView(r).m_bNumerator = 0;
             TimeSignatureView(r).m_bDenominator = 2;
         },
         {},
         withTime(2, 1)},
        {"time 3/8",
         OT_TMSG,
         [](std::uint8_t* r) {
             TimeSignatureView(r).m_bNumerator = 3;
             TimeSignatureView(r).m_bDenominator = 8;
         },
         {},
         withTime(3, 3)},
        {"three flats",
         OT_KYSG,
         [](std::uint8_t* r) {
             KeySignatureView(r).m_bKind = 1;
             KeySignatureView(r).m_bCount = 3;
         },
         {},
         withKey(-3)},
        {"three sharps",
         OT_KYSG,
         [](std::uint8_t* r) {
             KeySignatureView(r).m_bKind = 0;
             KeySignatureView(r).m_bCount = 3;
         },
         {},
         withKey(3)},
        {"octave line for voice 5: every voice an octave",
         OT_ALL8,
         [](std::uint8_t* r) { ExtenderLineView(r).m_nGivenValue = 5; },
         {},
         withOctaves(85)},
        {"two-octave line for voice 5: every voice two",
         OT_ALL8,
         [](std::uint8_t* r) {
             ExtenderLineView(r).m_nGivenValue = 5;
             ExtenderLineView(r).m_wVariant = 4096;
         },
         {},
         withOctaves(255)},
        {"its end for voice 5 clears them all", OT_ALL8_PART,
         [](std::uint8_t* r) { ExtenderPartView(r).m_nGivenValue = 5; }, withOctaves(255),
         withOctaves(0)},
        {"a line for voice 1 only",
         OT_ALL8,
         [](std::uint8_t* r) { ExtenderLineView(r).m_nGivenValue = 1; },
         {},
         withOctaves(4)},
    };
    for (const StateCase& c : cases) {
        MeasureStream stream;
        const std::int32_t at = stream.Add(c.type);
        c.fill(stream.At(at));
        // The step changes the state it is given, so it works on a copy of the const case.
        StaffState state = c.before;
        StepStaffState(state, stream.At(at));
        EXPECT_TRUE(same(state, c.expected)) << c.name;
    }
}

TEST(StaffState, BarlineCodesGiveTheRepeatFlags)
{
    struct Case {
        int code;
        bool starts;
        bool ends;
    };
    const Case cases[] = {{138, true, true},  {134, true, false}, {135, false, true},
                          {145, true, true},  {143, true, false}, {144, false, true},
                          {130, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(BarlineStartsRepeat(c.code), c.starts) << c.code;
        EXPECT_EQ(BarlineEndsRepeat(c.code), c.ends) << c.code;
    }
}
