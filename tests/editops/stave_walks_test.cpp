// Stepping backwards, finding and inserting records by x and by point, and
// deleting the record under a point with the MIDI refresh it asks for.

#include "editops/stave_walks.h"
#include "store/midi_link.h"
#include "store/page_resolution.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The placed stave's origin on the page, 40 high.
constexpr int kStaveLeft = 100;
constexpr int kStaveTop = 200;

// A stave of every kind of step: chords with stems, notes and ties, a
// barline, markings and a beam continuation part.
struct MixedStave : PlacedStave {
    MixedStave()
    {
        // The first stem carries notes, a tie and a beam record, so the object walk has to step
        // over records below chord level that the chord walk must leave out.
        StemPlan tied;
        tied.notes = {{132, 0, true}, {128, 0, false}};
        tied.attachments = {OT_BEAM};
        writer.Chord(100, {tied});
        writer.Record(OT_DYNS, {150, 0, 170, 20});
        StemPlan second;
        // Only the first of this chord's two stems has a beam part, so a step back from the second
        // stem meets a continuation part and its shorter record.
        second.attachments = {OT_BEAM_PART};
        writer.Chord(200, {second, StemPlan{}});
        writer.Barline(300);
        writer.Record(OT_TEMK, {320, 0, 340, 20});
        writer.Chord(400, {StemPlan{}});
    }

    // Offsets of a forward walk from the first object.
    std::vector<int> walk(bool chords)
    {
        // FirstObject puts the cursor on offset 0 without reporting it, so that offset is entered
        // by hand and the loop adds the ones after it. The loop ends on a negative offset. The
        // cursor has been moved by then, and callers place it again with GoToObject.
        std::vector<int> offsets{0};
        FirstObject(score.context, 0);
        for (int offset = chords ? NextChordOffset(score.context, 0)
                                 : NextObjectOffset(score.context, 0);
             offset >= 0; offset = chords ? NextChordOffset(score.context, 0)
                                          : NextObjectOffset(score.context, 0))
            offsets.push_back(offset);
        return offsets;
    }
};

} // namespace

TEST(StaveWalks, PrevObjectAndPrevChordGiveTheForwardWalksPredecessor)
{
    for (const bool chords : {false, true}) {
        MixedStave s;
        // The forward walk serves as the expected answer: the predecessor of offsets[i] must be
        // offsets[i - 1], at object level as well as at chord level.
        const std::vector<int> offsets = s.walk(chords);
        ASSERT_GT(offsets.size(), 6u);
        // Both walks end on the stave's last record, so the back steps below start from that one
        // too.
        EXPECT_EQ(offsets.back(), s.stave()->m_nLastObject);
        for (std::size_t i = 1; i < offsets.size(); ++i) {
            SCOPED_TRACE(testing::Message() << (chords ? "chord " : "object ") << offsets[i]);
            // The cursor is placed afresh for every i, so a wrong step shows at its own record and
            // does not carry over into the next.
            ASSERT_EQ(GoToObject(s.score.context, 0, offsets[i]), offsets[i]);
            std::uint8_t* previous =
                chords ? PrevChord(s.score.context, 0) : PrevObject(s.score.context, 0);
            ASSERT_NE(previous, nullptr);
            EXPECT_EQ(GetObjectOffset(s.score.context, 0), offsets[i - 1]);
            // The returned pointer and the cursor's offset must name the same record; a step that
            // moved one without the other would fail here.
            EXPECT_EQ(previous, GetObjectStream(s.score.context, 0) + offsets[i - 1]);
            if (chords) {
                // A chord step must also update the slot's chord offset, not just its object.
                EXPECT_EQ(GetCurrentIterSlot(s.score.context, 0)->m_nChord, offsets[i - 1]);
            }
        }
        GoToObject(s.score.context, 0, 0);
        EXPECT_EQ(chords ? PrevChord(s.score.context, 0) : PrevObject(s.score.context, 0),
                  nullptr)
            << "nothing lies before the first object";
    }
}

TEST(StaveWalks, PrevNotationObjectPassesOverMarkings)
{
    MixedStave s;
    const std::vector<int> chords = s.walk(true);
    // The last chord follows the metronome mark, which follows the barline.
    const int lastChord = chords[chords.size() - 2];
    GoToObject(s.score.context, 0, lastChord);
    std::uint8_t* object = PrevNotationObject(s.score.context, 0);
    ASSERT_NE(object, nullptr);
    // From the chord at 400 the step passes the metronome mark at 320 and lands on the barline at
    // 300.
    EXPECT_TRUE(HasTag(object, "barl"));
    // chords[0] is the stave-begin object and chords[1] the first chord, so the first step reaches
    // offset 0 and the second finds nothing.
    GoToObject(s.score.context, 0, chords[1]);
    ASSERT_NE(PrevNotationObject(s.score.context, 0), nullptr);
    EXPECT_EQ(GetObjectOffset(s.score.context, 0), 0) << "the stave-begin object is one";
    EXPECT_EQ(PrevNotationObject(s.score.context, 0), nullptr);
}

TEST(StaveWalks, SkipMarkingsBeforeXStopsAtNotationOrAtX)
{
    MixedStave s;
    const std::vector<int> chords = s.walk(true);
    GoToObject(s.score.context, 0, chords[1]); // the first chord; next comes the dynamics
    // The limit of 500 lies well past the chord at 200, so it is the chord, being notation, that
    // ends the skip after the dynamics.
    EXPECT_TRUE(HasTag(SkipMarkingsBeforeX(s.score.context, 0, 500), "vrte"));
    GoToObject(s.score.context, 0, chords[1]);
    EXPECT_TRUE(HasTag(SkipMarkingsBeforeX(s.score.context, 0, 150), "dyns"))
        << "a marking at x is not passed";
}

TEST(StaveWalks, FindObjectAtPointAndOfType)
{
    MixedStave s;
    // The dynamics box runs from 150 to 170 and 0 to 20. A point on the left or top edge would be
    // inside, one on the right or bottom edge is not, which the next two checks show at 170 and
    // 20.
    std::uint8_t* dynamics = FindObjectAtPoint(s.score.context, 0, {155, 5});
    ASSERT_NE(dynamics, nullptr);
    EXPECT_TRUE(HasTag(dynamics, "dyns"));
    EXPECT_EQ(FindObjectAtPoint(s.score.context, 0, {170, 5}), nullptr) << "right edge excluded";
    EXPECT_EQ(FindObjectAtPoint(s.score.context, 0, {155, 20}), nullptr) << "bottom excluded";

    // The chord at 100 spans 100..112; its stem 100..110 lies inside it, and
    // the chord-level walk never reaches the stem.
    EXPECT_TRUE(HasTag(FindObjectOfTypeAtPoint(s.score.context, 0, {105, 5}, OT_VRTE), "vrte"));
    EXPECT_EQ(FindObjectOfTypeAtPoint(s.score.context, 0, {105, 5}, OT_STEM), nullptr);
    EXPECT_TRUE(HasTag(FindObjectOfTypeAtPoint(s.score.context, 0, {325, 5}, 48), "temk"))
        << "a type above 47 takes any";
    EXPECT_TRUE(HasTag(FindObjectAtPoint(s.score.context, 0, {105, 5}), "vrte"))
        << "the walk over every object meets the chord first";

    // This variant takes a page point, hence the added stave origin: page (425, 205) is stave
    // (325, 5), inside the metronome mark at 320 to 340.
    EXPECT_TRUE(HasTag(GetObjectOfTypeAtPoint(s.score.context, OT_TEMK, {kStaveLeft + 325, kStaveTop + 5}), "temk"));
    EXPECT_EQ(GetObjectOfTypeAtPoint(s.score.context, OT_DYNS, {kStaveLeft + 325, kStaveTop + 5}), nullptr);
    UnselectStave(s.score.context, 0);
    EXPECT_EQ(GetObjectOfTypeAtPoint(s.score.context, OT_TEMK, {kStaveLeft + 325, kStaveTop + 5}), nullptr)
        << "cursor 0 must stand at a stave";
}

TEST(StaveWalks, InsertObjectAtXGivesTheDefaultBoxAtX)
{
    MixedStave s;
    const int before = s.stave()->m_nUsed;
    // The arguments are x, record size and type. The size ends up in byte 4 of the record, from
    // which walks over the stream take their step.
    std::uint8_t* record = InsertObjectAtX(s.score.context, 0, 250, 20, OT_TEMK);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, GetCurrentObject(s.score.context, 0));
    EXPECT_TRUE(HasTag(record, "temk"));
    EXPECT_EQ(record[4], 20);
    const auto* object = reinterpret_cast<const VovObject*>(record);
    // The default box reaches one resolution unit to either side of x and over the full stave
    // height of 40, so its middle is x again.
    EXPECT_EQ(object->m_rcBox.left, 250 - g_nResUnit);
    EXPECT_EQ(object->m_rcBox.right, 250 + g_nResUnit);
    EXPECT_EQ(object->m_rcBox.top, 0);
    EXPECT_EQ(object->m_rcBox.bottom, 40);
    EXPECT_EQ(GetObjectX(record), 250);
    EXPECT_EQ(s.stave()->m_nUsed, before + 20);
    // It stands in front of the first object at or right of x: the barline.
    EXPECT_TRUE(HasTag(record + 20, "barl"));

    std::uint8_t* part = InsertObjectAtX(s.score.context, 0, 390, 12, OT_BEAM_PART);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(HasTag(part, "bea~"));
    EXPECT_EQ(part[8], 0) << "a part gets no box";

    // Both refusals return null: an x left of the stave's first object, and a cursor that stands
    // at no stave.
    EXPECT_EQ(InsertObjectAtX(s.score.context, 0, -1000, 20, OT_TEMK), nullptr)
        << "left of the first object";
    UnselectStave(s.score.context, 0);
    EXPECT_EQ(InsertObjectAtX(s.score.context, 0, 250, 20, OT_TEMK), nullptr);
}

TEST(StaveWalks, DeleteObjectAtPointRefreshesTheMidi)
{
    struct Row {
        const char* name;
        int type;
        SRect box;
        bool whole; // the whole staff is refreshed from its stave
    };
    const Row rows[] = {
        {"dynamics", OT_DYNS, {500, 0, 520, 20}, false},
        {"tempo word", OT_TEMP, {500, 0, 520, 20}, false},
        {"metronome mark", OT_TEMK, {500, 0, 520, 20}, false},
        {"repeat sign", OT_REPE, {500, 0, 520, 20}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        MixedStave s;
        // The record goes behind the chord at 400, at an x where MixedStave has nothing else, so
        // the point at 510 can hit this record alone.
        const int offset = s.writer.Record(row.type, row.box);
        const int used = s.stave()->m_nUsed;
        const SPoint page{kStaveLeft + 510, kStaveTop + 10};
        // The wrong type must differ from the row's own, so the dynamics row asks for a metronome
        // mark and the others for dynamics. The refused call must leave the used size as it was.
        const int other = row.type == OT_DYNS ? OT_TEMK : OT_DYNS;
        EXPECT_EQ(DeleteObjectAtPoint(s.score.context, other, page), -1) << "another kind is not deleted";
        EXPECT_EQ(s.stave()->m_nUsed, used);
        EXPECT_EQ(DeleteObjectAtPoint(s.score.context, row.type, page), offset);
        // The stream shrinks by exactly the size the type table gives for the deleted type.
        EXPECT_EQ(s.stave()->m_nUsed, used - g_VovObjTypes[row.type].m_bSize);
        if (row.whole) {
            ASSERT_EQ(link.m_aRefreshedFrom.size(), 1u);
            // A repeat sign refreshes from the stave's start position and asks for no single
            // measure.
            EXPECT_EQ(link.m_aRefreshedFrom[0], MakeScorePos(0, 0, 0, 0));
            EXPECT_TRUE(link.m_aRefreshedMeasures.empty());
        } else {
            ASSERT_EQ(link.m_aRefreshedMeasures.size(), 1u);
            // A deletion reports its offset negated, where an insertion reports it positive, so
            // the receiver can tell that the record is gone.
            EXPECT_EQ(link.m_aRefreshedMeasures[0], std::make_pair(0, -offset));
        }
    }
}

TEST(StaveWalks, DeleteByOffsetAndTheNamedDeletions)
{
    RecordingMidiLink link;
    MixedStave s;
    const int dynamics = s.writer.Record(OT_DYNS, {600, 0, 620, 20});
    const int tempo = s.writer.Record(OT_TEMP, {700, 0, 720, 20});
    // With x = -1 the point is no place on the page: its y is the record's offset in the stream.
    // The type is still checked, so the metronome deletion refuses the tempo word that the next
    // call deletes.
    EXPECT_EQ(DeleteTempoMarkAt(s.score.context, {-1, tempo}), -1) << "the record at the offset is a tempo word";
    EXPECT_EQ(DeleteTempoAt(s.score.context, {-1, tempo}), tempo);
    // The tempo word stood behind the dynamics, so removing it first has not moved them and the
    // offset taken above still holds.
    EXPECT_EQ(DeleteDynamicsAt(s.score.context, {kStaveLeft + 610, kStaveTop + 5}), dynamics);
    EXPECT_EQ(DeleteRepeatAt(s.score.context, {kStaveLeft + 610, kStaveTop + 5}), -1);
    // The two deletions that succeeded each refreshed a measure; the two refused ones asked for
    // nothing.
    EXPECT_EQ(link.m_aRefreshedMeasures.size(), 2u);
}
