// Time signatures across a system: the place check, the shared column, the
// score's beat unit, and a system that never keeps one in only some staves.

#include "editops/key_signatures.h"
#include "editops/system_fixture.h"
#include "editops/time_signatures.h"
#include "support/recording_midi_link.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Streams = std::vector<std::vector<std::uint8_t>>;

// Copies the four streams byte for byte, so that two calls can be compared to show that a refused
// edit changed nothing. Stave 0 is selected at the end, whatever was selected before.
Streams All(SystemOfStaves& s)
{
    Streams streams;
    for (int i = 0; i < 4; ++i)
        streams.push_back(s.Stream(i));
    s.Select(0);
    return streams;
}

// (numerator, denominator) of every time signature of stave i.
std::vector<std::vector<int>> Times(SystemOfStaves& s, int stave)
{
    std::vector<std::vector<int>> times;
    // Bytes 18 and 19 of the record hold the numerator and the denominator. At takes no stave, so
    // it reads from the stave selected at that moment.
    for (int offset : s.Offsets(stave, OT_TMSG))
        times.push_back({s.At(offset)[18], s.At(offset)[19]});
    return times;
}

} // namespace

TEST(TimeSignatures, AtTheStartOfTheScoreSetTheBeatUnit)
{
    struct Row {
        const char* name;
        int numerator;
        int denominator;
        int beatUnit;
    };
    // In these rows the beat unit is two more than the denominator's power of two: 8 is 2 to the
    // 3rd and gives 5, 4 gives 4 and 2 gives 3. A denominator of 0 gives 1. The numerator 0 of the
    // last three rows must be stored as it is.
    const Row rows[] = {
        {"3/8", 3, 8, 5},
        {"cut time", 0, 2, 3},
        {"common time", 0, 4, 4},
        {"custom", 0, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        RecordingMidiLink link;
        // The edit is made on stave 1, while the checks below cover all four staves: one insertion
        // has to reach the whole system.
        s.Select(1);
        const int offset = InsertTimeSignatureAt(s.context(), SystemOfStaves::Point(30, 1),
                                                 row.numerator, row.denominator, 0x02);
        ASSERT_EQ(offset, 36) << "after the clef";
        EXPECT_EQ(s.context()->m_nBeatUnit, row.beatUnit);
        std::vector<int> lefts;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Times(s, i),
                      (std::vector<std::vector<int>>{{row.numerator, row.denominator}}))
                << "stave " << i;
            // The 0x02 passed to the insertion must turn up in the record of every stave, at the
            // same offset 36.
            EXPECT_EQ(s.Object(36)->m_bFlags & 0x02, 0x02) << "hidden";
            lefts.push_back(s.Object(36)->m_rcBox.left);
        }
        EXPECT_EQ(lefts, std::vector<int>(4, lefts[0])) << "one column";
        // One MIDI refresh for each of the four staves.
        EXPECT_EQ(link.m_aRefreshedUpTo.size(), 4u);
    }
}

TEST(TimeSignatures, PlacesRefused)
{
    struct Row {
        const char* name;
        // Brings a fresh system into the state in which the insertion at x has to be refused.
        std::function<void(SystemOfStaves&)> prepare;
        int x;
    };
    const Row rows[] = {
        {"right after another time signature",
         [](SystemOfStaves& s) {
             // The first signature at 30 is accepted. The later try at 60 has no barline between
             // the two, which is what makes it fail.
             ASSERT_GE(InsertTimeSignatureAt(s.context(), SystemOfStaves::Point(30), 3, 4, 0), 0);
         },
         60},
        {"after notes with no barline",
         [](SystemOfStaves& s) {
             for (int i = 0; i < 4; ++i) {
                 s.Select(i);
                 s.Writer().Chord(200, {StemPlan{}});
             }
         },
         260},
        {"a stave that cannot take it",
         [](SystemOfStaves& s) {
             s.Select(2);
             // Fills stave 2 with 18-byte records until no more fit. The cursor is moved to the
             // last object on every round, because each new record pushes that object further
             // back. The other staves still have room, so this row shows that one full stave stops
             // the edit in all of them.
             for (;;) {
                 GoToObject(s.context(), 0, GetStaveHeader(s.context(), 0)->m_nLastObject);
                 if (NewObject(s.context(), 0, 18, OT_DYNS) == nullptr)
                     break;
             }
         },
         30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemOfStaves s;
        row.prepare(s);
        s.Select(0);
        // Taken after the preparation, which itself changes the streams.
        const Streams before = All(s);
        EXPECT_EQ(InsertTimeSignatureAt(s.context(), SystemOfStaves::Point(row.x), 2, 4, 0), -1);
        EXPECT_EQ(All(s), before);
    }
}

TEST(TimeSignatures, AfterABarlineChangedAndDeleted)
{
    SystemOfStaves s;
    RecordingMidiLink link;
    for (int i = 0; i < 4; ++i) {
        s.Select(i);
        s.Writer().Chord(100, {StemPlan{}});
        s.Barline(i, 200);
    }
    s.Select(0);
    const int offset = InsertTimeSignatureAt(s.context(), SystemOfStaves::Point(210), 3, 4, 0);
    ASSERT_GE(offset, 0);
    EXPECT_EQ(s.context()->m_nBeatUnit, 0) << "not at the score's start";
    const SRect box = s.Object(offset)->m_rcBox;
    // The box is relative to the left edge of the staves, so kLeft is added to get the x of the
    // click; one more unit puts it just inside the signature.
    const SPoint on{static_cast<std::int16_t>(SystemOfStaves::kLeft + box.left + 1), 220};
    EXPECT_GE(ChangeTimeSignatureInSystem(s.context(), on, 6, 8, 0), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Times(s, i), (std::vector<std::vector<int>>{{6, 8}})) << "stave " << i;
    s.Select(0);
    // The box is read again, because the changed signature need not stand where the old one did,
    // and the deletion has to hit the new one.
    const SRect changed = s.Object(s.Offsets(0, OT_TMSG)[0])->m_rcBox;
    s.Select(0);
    EXPECT_GE(DeleteTimeSignatureInSystem(
                  s.context(),
                  {static_cast<std::int16_t>(SystemOfStaves::kLeft + changed.left + 1), 220}),
              0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Times(s, i).empty()) << "stave " << i;
    // The last refresh recorded, after the deletion, carries a negative offset.
    EXPECT_LT(link.m_aRefreshedUpTo.back().offset, 0);
}

TEST(TimeSignatures, AChangeThatCannotBeMadeKeepsTheOldOnes)
{
    // Two time signatures stand one right after the other (as when the
    // barline between them went): the second cannot be put back after the
    // first, so replacing it must leave it where it was.
    SystemOfStaves s;
    for (int i = 0; i < 4; ++i) {
        s.Select(i);
        // Written straight into the stream, since InsertTimeSignatureAt would refuse the second
        // signature right after the first.
        const int first = s.Writer().Record(OT_TMSG, SystemOfStaves::Box(30, 40));
        s.At(first)[18] = 3;
        s.At(first)[19] = 4;
        const int second = s.Writer().Record(OT_TMSG, SystemOfStaves::Box(60, 70));
        s.At(second)[18] = 2;
        s.At(second)[19] = 4;
    }
    s.Select(0);
    const Streams before = All(s);
    // At 62 the point falls in the second signature's box, 60 to 70, and not in the first's, 30 to
    // 40. The comparison that follows covers both signatures in all four staves.
    EXPECT_EQ(ChangeTimeSignatureInSystem(s.context(), SystemOfStaves::Point(62), 6, 8, 0), -1);
    EXPECT_EQ(All(s), before);
}
