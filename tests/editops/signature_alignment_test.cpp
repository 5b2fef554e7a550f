// Aligning a system's key and time signatures across its staves and making
// room after them.

#include "editops/signature_alignment.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"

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
