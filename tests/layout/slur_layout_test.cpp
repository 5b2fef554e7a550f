// Slur geometry: the ends one space beyond the chords it spans, on the side
// asked, the control points bending away from the notes, the end record a
// copy of the start, and a slur over a single chord refused.

#include "layout/slur_layout.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "support/stave_stream_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr int kSlurSpace = 100;

struct SlurStave : OneStave {
    SlurStave() { stave()->m_rcStaff = {100, 200, 2380, 600}; }
    // A chord at x whose box spans the stave y range; its offset.
    int Chord(int x, int top, int bottom)
    {
        const int chord = writer.Chord(x, {StemPlan{}});
        reinterpret_cast<VovObject*>(writer.At(chord))->m_rcBox = {
            static_cast<std::int16_t>(x), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(x + 120), static_cast<std::int16_t>(bottom)};
        return chord;
    }
    int Record(int type) { return writer.Record(type, {0, 0, 10, 10}); }
    SPoint Point(int slur, int index)
    {
        std::int16_t v[2];
        std::memcpy(v, writer.At(slur) + 22 + 4 * index, 4);
        return {v[0], v[1]};
    }
};

} // namespace

TEST(SlurLayout, RunsOneSpaceBeyondTheChordsOnItsSide)
{
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction > 0 ? "below" : "above");
        SlurStave s;
        const int slur = s.Record(OT_SLUR);
        s.Chord(300, 50, 350);
        s.Chord(900, 100, 300);
        const int end = s.Record(OT_SLUR_END);
        ASSERT_EQ(LayoutSlur(s.host, slur, end, direction, nullptr, nullptr), slur);
        const SPoint from = s.Point(slur, 0);
        const SPoint to = s.Point(slur, 3);
        EXPECT_EQ(from.x, 300) << "the first chord's left";
        EXPECT_EQ(to.x, 1020) << "the last chord's right";
        if (direction > 0) {
            EXPECT_EQ(from.y, 350 + kSlurSpace);
            EXPECT_EQ(to.y, 300 + kSlurSpace);
        } else {
            EXPECT_EQ(from.y, 50 - kSlurSpace);
            EXPECT_EQ(to.y, 100 - kSlurSpace);
        }
        for (int control : {1, 2}) {
            const SPoint c = s.Point(slur, control);
            if (direction > 0)
                EXPECT_GT(c.y, std::max(from.y, to.y)) << "bending down, away from the notes";
            else
                EXPECT_LT(c.y, std::min(from.y, to.y)) << "bending up, away from the notes";
        }
        EXPECT_TRUE(HasTag(s.writer.At(end), "slu-"));
        EXPECT_EQ(std::memcmp(s.writer.At(end) + 8, s.writer.At(slur) + 8, 34), 0)
            << "the end is the start's copy";
    }
}

TEST(SlurLayout, ASlurOverOneChordIsRefused)
{
    SlurStave s;
    const int slur = s.Record(OT_SLUR);
    s.Chord(300, 50, 350);
    const int end = s.Record(OT_SLUR_END);
    const std::vector<std::uint8_t> before(s.writer.At(slur), s.writer.At(slur) + 84);
    EXPECT_EQ(LayoutSlur(s.host, slur, end, 1, nullptr, nullptr), -1);
    EXPECT_EQ(std::vector<std::uint8_t>(s.writer.At(slur), s.writer.At(slur) + 84), before);
    EXPECT_EQ(LayoutSlur(s.host, end, slur, 1, nullptr, nullptr), -1) << "records swapped";
}

TEST(SlurLayout, EndsGivenByHandAreKept)
{
    SlurStave s;
    const int slur = s.Record(OT_SLUR);
    s.Chord(300, 50, 350);
    s.Chord(900, 100, 300);
    const int end = s.Record(OT_SLUR_END);
    const SRect ends{310, 500, 1000, 520};
    ASSERT_EQ(LayoutSlur(s.host, slur, end, 1, &ends, nullptr), slur);
    EXPECT_EQ(s.Point(slur, 0).x, 310);
    EXPECT_EQ(s.Point(slur, 0).y, 500);
    EXPECT_EQ(s.Point(slur, 3).x, 1000);
    EXPECT_EQ(s.Point(slur, 3).y, 520);
}

TEST(SlurLayout, TheChordBeforeTheSlurIsNotSpanned)
{
    // A row keeps a slur in front of its first chord: the chord before it
    // belongs to the passage before the slur.
    SlurStave s;
    s.Chord(100, 50, 350);
    const int slur = s.Record(OT_SLUR);
    s.Chord(500, 50, 350);
    s.Chord(900, 100, 300);
    const int end = s.Record(OT_SLUR_END);
    ASSERT_EQ(LayoutSlur(s.host, slur, end, 1, nullptr, nullptr), slur);
    EXPECT_EQ(s.Point(slur, 0).x, 500) << "the first chord after the slur's start";
    EXPECT_EQ(s.Point(slur, 3).x, 1020);
}
