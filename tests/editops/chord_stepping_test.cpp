/*
 * Checks the walk down a stave's byte stream from chord to stem to note, and the searches that
 * find where a new stem or note belongs. Each walking case writes records of known length, puts a
 * chord in the iteration slot with enter, and calls EnterChord before anything that works on the
 * slot's stem. Results are byte offsets, so the expected values are sums of record lengths: 24 for
 * a chord, 36 for a stem, 18 for a head, 42 for a tie, 24 for a beam and 30 for a tuplet.
 */
#include "editops/chord_stepping.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>

namespace
{

struct SteppedStave : OneStave {
    StaveIterSlot& slot() { return *GetCurrentIterSlot(score.context, 0); }
    // Makes `chord` the slot's chord with nothing else entered.
    void enter(int chord)
    {
        // Drops the stem and note of an earlier walk: a test that enters a second chord would
        // otherwise start with m_nNote still past the first chord's last note.
        slot() = StaveIterSlot{};
        slot().m_nChord = static_cast<std::int16_t>(chord);
    }
};

StemPlan stemOf(std::vector<int> positions, std::vector<int> attachments = {})
{
    StemPlan stem;
    // A default plan brings a head of its own, so without this an empty position list would not
    // make a rest.
    stem.notes.clear();
    for (int position : positions)
        stem.notes.push_back({position, 0, false});
    stem.attachments = std::move(attachments);
    return stem;
}

} // namespace

TEST(ChordStepping, EnterChordStepsThroughTheStemsAndStopsAfterTheLast)
{
    SteppedStave s;
    StemPlan first = stemOf({134, 130}, {OT_BEAM});
    first.notes[1].tieStart = true;
    const int chord = s.writer.Chord(100, {first, stemOf({120})}, false);
    // Attachments come before the heads and a tie follows its own head, so the second stem starts
    // 24 + 36 + 24 + 18 + 18 + 42 = 162 bytes after the chord's start.
    const int secondStem = chord + 24 + 36 + 24 + 18 + 18 + 42;
    const int end = secondStem + 36 + 18;
    s.enter(chord);
    EXPECT_EQ(EnterChord(s.score.context, 0, kStepFirst), chord + 24);
    EXPECT_EQ(s.slot().m_nObject, chord + 24);
    EXPECT_EQ(EnterChord(s.score.context, 0, kStepNext), secondStem);
    EXPECT_EQ(EnterChord(s.score.context, 0, kStepNext), -1);
    EXPECT_EQ(s.slot().m_nStem, end) << "just after the last stem group";
    EXPECT_EQ(s.slot().m_nNote, 0);
}

TEST(ChordStepping, EnterStemStepsThroughTheNotesWithTheirTies)
{
    SteppedStave s;
    StemPlan stem = stemOf({134, 130});
    stem.notes[0].tieStart = true;
    const int chord = s.writer.Chord(100, {stem});
    s.enter(chord);
    EnterChord(s.score.context, 0, kStepFirst);
    const int firstNote = chord + 24 + 36;
    EXPECT_EQ(EnterStem(s.score.context, 0, kStepFirst), firstNote);
    // The first head's tie lies between the two heads and has to be stepped over: 18 + 42 = 60
    // bytes.
    EXPECT_EQ(EnterStem(s.score.context, 0, kStepNext), firstNote + 18 + 42);
    EXPECT_EQ(EnterStem(s.score.context, 0, kStepNext), -1);
    EXPECT_EQ(s.slot().m_nNote, firstNote + 18 + 42 + 18) << "after the last note";

    const int rest = s.writer.Chord(300, {stemOf({})});
    s.enter(rest);
    EnterChord(s.score.context, 0, kStepFirst);
    EXPECT_EQ(EnterStem(s.score.context, 0, kStepFirst), -1) << "a rest has no notes";
    EXPECT_EQ(s.slot().m_nNote, 0);
}

TEST(ChordStepping, SeekStemAppendPos)
{
    SteppedStave s;
    const int chord = s.writer.Chord(100, {stemOf({132}), stemOf({125})});
    const int bare = s.writer.Record(OT_VRTE);
    s.enter(chord);
    EXPECT_EQ(SeekStemAppendPos(s.score.context, 0), bare);
    EXPECT_EQ(s.slot().m_nObject, bare);
    s.enter(bare);
    EXPECT_EQ(SeekStemAppendPos(s.score.context, 0), bare + 24) << "no stems: after the chord";
}

TEST(ChordStepping, EffectivePositionsCountTheNeighbouringStaves)
{
    struct Row {
        const char* name;
        std::uint8_t position;
        std::uint8_t placement;
        int effective;
    };
    // Placement 0x20 adds 64 to the stored position (70 + 64 = 134), 0x10 takes 64 away (190 - 64
    // = 126), and 0x80 leaves it unchanged.
    const Row rows[] = {{"in this stave", 130, 0x80, 130},
                        {"drawn in the stave above", 70, 0x20, 134},
                        {"drawn in the stave below", 190, 0x10, 126}};
    for (const Row& row : rows) {
        std::uint8_t note[18] = {};
        note[9] = row.position;
        note[10] = row.placement;
        EXPECT_EQ(EffectiveNotePosition(note), row.effective) << row.name;
    }
}

TEST(ChordStepping, SeekNoteInsertPosKeepsTheNotesInDescendingOrder)
{
    struct Row {
        const char* name;
        int position;
        int place; // note index before which it goes; 2 = after the last; -1 = exists
    };
    const Row rows[] = {{"above all", 140, 0},
                        {"between", 132, 1},
                        {"below all", 120, 2},
                        {"an existing position", 130, -1}};
    for (const Row& row : rows) {
        SteppedStave s;
        StemPlan stem = stemOf({134, 130});
        stem.notes[1].tieStart = true;
        const int chord = s.writer.Chord(100, {stem});
        s.enter(chord);
        EnterChord(s.score.context, 0, kStepFirst);
        // The last place lies behind the tie of the second head, 36 + 42 bytes after the first
        // head; inserting straight after the head would part it from its tie.
        const int notes[] = {chord + 24 + 36, chord + 24 + 36 + 18, chord + 24 + 36 + 36 + 42};
        // A position that is already taken gives 0, not the -1 that the stepping functions return
        // at their end.
        const int expected = row.place < 0 ? 0 : notes[row.place];
        EXPECT_EQ(SeekNoteInsertPos(s.score.context, 0, row.position), expected) << row.name;
        if (row.place >= 0) {
            EXPECT_EQ(s.slot().m_nObject, expected) << row.name;
        }
    }
    SteppedStave s;
    const int rest = s.writer.Chord(100, {stemOf({}, {OT_TUPL})});
    s.enter(rest);
    EnterChord(s.score.context, 0, kStepFirst);
    EXPECT_EQ(SeekNoteInsertPos(s.score.context, 0, 130), rest + 24 + 36 + 30)
        << "a rest: after the stem and its attachments";
}

TEST(ChordStepping, FindStemBeamPassesOverTuplets)
{
    struct Row {
        const char* name;
        std::vector<int> attachments;
        int beamAfter; // bytes from the stem's end; -1 none
    };
    // The search starts at the stem's end and skips only tuplets, 30 bytes each; a tie ends it,
    // even with a beam right behind.
    const Row rows[] = {{"beam first", {OT_BEAM}, 0},
                        {"beam part after a tuplet", {OT_TUPL, OT_BEAM_PART}, 30},
                        {"a tie first", {OT_TIEB, OT_BEAM}, -1},
                        {"no beam", {}, -1}};
    for (const Row& row : rows) {
        SteppedStave s;
        const int chord = s.writer.Chord(100, {stemOf({132}, row.attachments)});
        s.enter(chord);
        EnterChord(s.score.context, 0, kStepFirst);
        const int expected = row.beamAfter < 0 ? -1 : chord + 24 + 36 + row.beamAfter;
        EXPECT_EQ(FindStemBeam(s.score.context, 0), expected) << row.name;
    }
}
