// Aligning a system's key and time signatures across its staves and making
// room after them.

#include "editops/signature_alignment.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// A system of two staves 400 wide and 40 high, each opening with a clef,
// a key and a time signature of the given lefts and widths, then a chord.
struct TwoStaves {
    TestScore score{ScoreShape{1, 1, 1, 2}};
    std::vector<int> keys;
    std::vector<int> times;
    std::vector<int> chords;

    struct Opening {
        int keyLeft;
        int keyWidth;
        int timeLeft;
        int chordLeft;
    };

    explicit TwoStaves(const std::vector<Opening>& openings)
    {
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, i));
            StaveHeader* stave = GetStaveHeader(score.context, 0);
            stave->m_rcStaff = {100, static_cast<std::int16_t>(200 + 80 * i), 500,
                                static_cast<std::int16_t>(240 + 80 * i)};
            StaveWriter writer(score.context, 0);
            reinterpret_cast<VovObject*>(writer.At(0))->m_rcBox = {0, 0, 0, 40};
            const Opening& o = openings[static_cast<std::size_t>(i)];
            writer.Record(OT_CLEF, {5, 0, 25, 40});
            keys.push_back(writer.Record(OT_KYSG, Box(o.keyLeft, o.keyLeft + o.keyWidth)));
            times.push_back(writer.Record(OT_TMSG, Box(o.timeLeft, o.timeLeft + 10)));
            chords.push_back(writer.Chord(o.chordLeft, {StemPlan{}}));
            writer.Barline(380);
        }
        EXPECT_TRUE(score.SelectStave(0, 0, 0, 0, 1));
        GoToObject(score.context, 0, chords[1]);
    }
    static SRect Box(int left, int right)
    {
        return {static_cast<std::int16_t>(left), 0, static_cast<std::int16_t>(right), 40};
    }
    // The box of the record at the offset of stave i.
    SRect At(int i, int offset)
    {
        SelectStave(score.context, 0, i);
        const SRect box =
            reinterpret_cast<VovObject*>(GetObjectStream(score.context, 0) + offset)->m_rcBox;
        return box;
    }
};

} // namespace

TEST(SignatureAlignment, KeysAndTimesStandInOneColumn)
{
    TwoStaves s({{30, 20, 60, 300}, {35, 24, 62, 300}});
    AlignSystemSignatures(s.score.context);
    EXPECT_EQ(GetStaveIndex(s.score.context, 0), 1);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), s.chords[1]) << "the cursor is restored";
    // K = 35, widest key 24, then a quarter of the 80 units of stave height
    // shared among three: 35 + 24 + 6.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::size_t n = static_cast<std::size_t>(i);
        EXPECT_EQ(s.At(i, s.keys[n]).left, 35);
        EXPECT_EQ(s.At(i, s.times[n]).left, 65);
        EXPECT_EQ(s.At(i, s.times[n]).right, 75) << "the width is kept";
        EXPECT_EQ(s.At(i, s.chords[n]).left, 300) << "there was room";
    }
    EXPECT_EQ(s.At(0, s.keys[0]).right, 55);
}

TEST(SignatureAlignment, RoomIsMadeWhenASignatureReachesTheChordAfterIt)
{
    TwoStaves s({{30, 20, 60, 300}, {35, 24, 62, 70}});
    const int before = s.At(1, s.chords[1]).left;
    AlignSystemSignatures(s.score.context);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), s.chords[1]) << "the cursor is restored";
    EXPECT_GT(s.At(1, s.chords[1]).left, before);
    EXPECT_EQ(s.At(0, s.keys[0]).left, s.At(1, s.keys[1]).left);
    EXPECT_EQ(s.At(0, s.times[0]).left, s.At(1, s.times[1]).left);
}

TEST(SignatureAlignment, NothingHappensWithoutASelectedStave)
{
    TestScore score;
    AlignSystemSignatures(score.context);
    EXPECT_FALSE(MakeRoomForSignatures(score.context));
}

namespace
{

// One record of a hand-made stave: its type and left; barlines are 2 wide,
// key signatures 20, time signatures 10 and chords are written by the
// writer with one stem.
struct Placed {
    int type;
    int left;
};

struct EarlierSignatureCase {
    const char* name;
    std::vector<Placed> withSignature; // stave 0
    std::vector<Placed> without;       // stave 1
};

class EarlierSignatures : public ::testing::TestWithParam<EarlierSignatureCase>
{
};

// The lefts of the barlines of stave i of a two-stave score.
std::vector<int> BarlineLefts(TestScore& score, int stave)
{
    SelectStave(score.context, 0, stave);
    std::vector<int> lefts;
    for (std::uint8_t* object = FirstObject(score.context, 0); object != nullptr;
         object = NextChord(score.context, 0))
        if (GetObjectType(object) == OT_BARL)
            lefts.push_back(reinterpret_cast<VovObject*>(object)->m_rcBox.left);
    return lefts;
}

} // namespace

// A key or time signature of an earlier measure in one stave only takes no
// part in making room for the signatures of a later measure: every stave's
// barlines move alike and keep their order.
TEST_P(EarlierSignatures, LeaveTheBarlinesInOrderAndInLine)
{
    TestScore score{ScoreShape{1, 1, 1, 2}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(score.SelectStave(0, 0, 0, 0, i));
        GetStaveHeader(score.context, 0)->m_rcStaff = {100, static_cast<std::int16_t>(200 + 80 * i),
                                                       500,
                                                       static_cast<std::int16_t>(240 + 80 * i)};
        StaveWriter writer(score.context, 0);
        reinterpret_cast<VovObject*>(writer.At(0))->m_rcBox = {0, 0, 0, 40};
        writer.Record(OT_CLEF, {5, 0, 25, 40});
        for (const Placed& p : i == 0 ? GetParam().withSignature : GetParam().without) {
            const auto left = static_cast<std::int16_t>(p.left);
            if (p.type == OT_BARL)
                writer.Barline(p.left);
            else if (p.type == OT_VRTE)
                writer.Chord(p.left, {StemPlan{}});
            else
                writer.Record(
                    p.type,
                    {left, 0, static_cast<std::int16_t>(left + (p.type == OT_KYSG ? 20 : 10)), 40});
        }
    }
    const std::vector<int> before = BarlineLefts(score, 1);
    ASSERT_EQ(BarlineLefts(score, 0), before);
    AlignSystemSignatures(score.context);
    const std::vector<int> after = BarlineLefts(score, 1);
    EXPECT_NE(after, before) << "room was made after the key signature";
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    EXPECT_EQ(std::adjacent_find(after.begin(), after.end()), after.end()) << "no barlines meet";
    EXPECT_EQ(BarlineLefts(score, 0), after) << "the staves' barlines stay in line";
}

INSTANTIATE_TEST_SUITE_P(
    SignatureAlignment, EarlierSignatures,
    ::testing::Values(
        // The opening time signature of the line, one measure before a key
        // signature that reaches the chord after it: the room made is wider
        // than the time signature's left.
        EarlierSignatureCase{
            "TimeInThePreviousMeasure",
            {{OT_TMSG, 30}, {OT_BARL, 290}, {OT_KYSG, 300}, {OT_VRTE, 295}, {OT_BARL, 380}},
            {{OT_BARL, 290}, {OT_KYSG, 300}, {OT_VRTE, 295}, {OT_BARL, 380}}},
        // Two measures back, with a measure about a signature wide between.
        EarlierSignatureCase{"TimeTwoMeasuresBack",
                             {{OT_BARL, 40},
                              {OT_TMSG, 50},
                              {OT_BARL, 100},
                              {OT_BARL, 125},
                              {OT_KYSG, 135},
                              {OT_VRTE, 150},
                              {OT_BARL, 300}},
                             {{OT_BARL, 40},
                              {OT_BARL, 100},
                              {OT_BARL, 125},
                              {OT_KYSG, 135},
                              {OT_VRTE, 150},
                              {OT_BARL, 300}}},
        // A measure holding two time signatures, left when the barline
        // between them went, two measures before the key.
        EarlierSignatureCase{"TwoTimesInAnEarlierMeasure",
                             {{OT_BARL, 40},
                              {OT_TMSG, 50},
                              {OT_TMSG, 70},
                              {OT_BARL, 100},
                              {OT_BARL, 125},
                              {OT_KYSG, 135},
                              {OT_VRTE, 150},
                              {OT_BARL, 300}},
                             {{OT_BARL, 40},
                              {OT_BARL, 100},
                              {OT_BARL, 125},
                              {OT_KYSG, 135},
                              {OT_VRTE, 150},
                              {OT_BARL, 300}}}),
    [](const ::testing::TestParamInfo<EarlierSignatureCase>& info) { return info.param.name; });
