// Notes and rests entered at a point: joining chords through their band,
// the limits of a chord, the place of a new stem, beams joined to their
// neighbours, heads added to a stem, multi-measure rests across a system and
// tie records after a note.

#include "editops/note_entry_fixture.h"
#include "editops/note_voices.h"
#include "editops/stem_group_records.h"
#include "store/object_stream.h"
#include "store/score_cursor.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{


constexpr int kTheChord = 1000; // the expected result is the chord's offset
constexpr int kANewChordAfter = 1001; // the expected result is a chord made after it
constexpr std::uint8_t kWholeValue = 2; // note value codes
constexpr std::uint8_t kHalfValue = 3;

} // namespace

TEST(NoteInsertion, EdgeCasesOfJoiningAndRefusing)
{
    struct Row {
        const char* name;
        // Writes the stave and returns the chord the insertion meets (or -1).
        std::function<int(NoteSystem&)> setup;
        NoteEntry entry;
        int x;
        int y; // stave-relative
        int expected;
        std::function<void(NoteSystem&, int chord)> check;
    };
    const auto fourStems = [](NoteSystem& f) {
        return f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {136}), NoteSystem::Plan(kStemUp, {134}),
                                      NoteSystem::Plan(kStemDown, {130}), NoteSystem::Plan(kStemDown, {128})});
    };
    const auto oneStem = [](NoteSystem& f) {
        return f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {132})});
    };
    const auto upAndDown = [](NoteSystem& f) {
        return f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {134}), NoteSystem::Plan(kStemDown, {130})});
    };
    // A second on one stem, its upper head on the stem's unusual side (right
    // of an up stem, left of a down one): the boxes take in both columns.
    const auto second = [](std::uint8_t direction) {
        return [direction](NoteSystem& f) {
            StemPlan plan = NoteSystem::Plan(direction, {130, 131});
            plan.notes[1].placement = direction == kStemUp ? 0x80 : 0x40;
            plan.box = {150, 0, 176, 40};
            const int chord = f.Writer().Chord(150, {plan});
            reinterpret_cast<VovObject*>(f.At(chord))->m_rcBox.right = 176;
            return chord;
        };
    };
    // The lower voice's quarter rest under the staff (stave y 0 to 40).
    const auto restUnderTheStaff = [](NoteSystem& f) {
        StemPlan plan = NoteSystem::Plan(0, {});
        plan.box = {150, 55, 160, 95};
        return f.Writer().Chord(150, {plan});
    };
    const auto upSecond = second(kStemUp);
    const auto downSecond = second(kStemDown);
    NoteEntry byPoint = NoteSystem::Note(kStemDown);
    byPoint.m_bPlacement = 0x80;
    NoteEntry upByPoint = NoteSystem::Note(kStemUp);
    upByPoint.m_bPlacement = 0x80;
    // Entries that join a chord only as its other voice.
    const auto otherVoice = [](NoteEntry entry) {
        entry.m_bOtherVoiceOnly = true;
        return entry;
    };
    const auto noCheck = [](NoteSystem&, int) {};
    const std::vector<Row> rows = {
        {"RepeatLastMeasureSign",
         [](NoteSystem& f) {
             const int repeat = f.Writer().Record(OT_REPE, NoteSystem::Box(140, 170));
             f.At(repeat)[16] = 10;
             return -1;
         },
         NoteSystem::Note(), 200, 20, -1, noCheck},
        {"MultiMeasureRest",
         [](NoteSystem& f) { return f.Writer().Chord(150, {NoteSystem::Plan(0, {}, 0x82)}); },
         NoteSystem::Note(), 160, 20, -1, noCheck},
        {"FourStemsFillTheChord", fourStems, NoteSystem::Note(), 156, 20, kInsertChordFull,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 4); }},
        {"VoiceLimitOfARecognisedPart",
         [](NoteSystem& f) {
             ScorePart* part = GetScoreCursor(f.context(), 0)->m_pScorePart;
             part->m_bFlags = 8;
             part->m_bFlags2 = 2;
             return f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {134}), NoteSystem::Plan(kStemDown, {130})});
         },
         NoteSystem::Note(), 156, 20, -1,
         [](NoteSystem& f, int chord) {
             EXPECT_EQ(GetScoreCursor(f.context(), 0)->m_pScorePart->m_bFlags2, 0x82);
             EXPECT_EQ(f.StemCount(chord), 2);
         }},
        {"FarAboveJoinsThroughTheBand", oneStem, NoteSystem::Note(), 156, -75, kTheChord,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"FarBelowJoinsThroughTheBand", oneStem, NoteSystem::Note(), 156, 115, kTheChord,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"ARestIsAppendedAfterTheLastStem", upAndDown, NoteSystem::Rest(), 156, 0, kTheChord,
         [](NoteSystem& f, int chord) {
             const std::vector<int> stems = f.Offsets(0, OT_STEM);
             ASSERT_EQ(stems.size(), 3u);
             EXPECT_EQ(stems[2], chord + 24 + 2 * (36 + 18));
             EXPECT_EQ(f.At(stems[2])[18], 0);
         }},
        {"ADownStemWhereADownStemHasAHead", upAndDown, byPoint, 156, (136 - 130) * 5, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"AnUpStemWhereADownStemHasAHead", upAndDown, upByPoint, 156, (136 - 130) * 5,
         kTheChord,
         [](NoteSystem& f, int chord) {
             EXPECT_EQ(f.StemCount(chord), 3);
             EXPECT_EQ(f.Positions(0), (std::vector<int>{134, 130, 130}));
         }},
        {"GoingDownJoinsAStemUpAsAnotherVoice", oneStem, otherVoice(NoteSystem::Note(kStemDown)), 156, 40,
         kTheChord, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"GoingUpIsNoOtherVoiceOfAStemUp", oneStem, otherVoice(NoteSystem::Note(kStemUp)), 156, 40, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"AChordGoingBothWaysTakesNoOtherVoice", upAndDown, otherVoice(NoteSystem::Note(kStemDown)), 156, 40,
         -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"ARestIsNoOtherVoice", oneStem, otherVoice(NoteSystem::Rest()), 156, 0, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        // A rest clear of the heads on the side away from the stems is the
        // other voice there (the upper voice's sixteenth rest over the lower
        // voice's quarter); stem positions are 5 px apart, 136 at y 0.
        {"ARestAboveHeadsGoingDownIsTheirOtherVoice",
         [](NoteSystem& f) { return f.Writer().Chord(150, {NoteSystem::Plan(kStemDown, {130})}); },
         otherVoice(NoteSystem::Rest()), 156, 0, kTheChord,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"ARestBelowHeadsGoingUpIsTheirOtherVoice", oneStem, otherVoice(NoteSystem::Rest()), 156,
         (136 - 126) * 5, kTheChord, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        // Two voices' rests at one time stand one over the other: a rest
        // above or below every rest of a chord of rests is its other voice;
        // one inside a rest's box is that rest read again.
        {"ARestOverAnotherVoicesRestJoinsIt", restUnderTheStaff, otherVoice(NoteSystem::Rest()), 156, 20,
         kTheChord, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        {"ARestInsideARestsBoxIsNoOtherVoice", restUnderTheStaff, otherVoice(NoteSystem::Rest()), 156, 75, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"ARestAgainstTheHeadsIsNoOtherVoice", oneStem, otherVoice(NoteSystem::Rest()), 156, (136 - 131) * 5,
         -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"ARestAtAChordGoingBothWaysIsNoOtherVoice", upAndDown, otherVoice(NoteSystem::Rest()), 156,
         (136 - 120) * 5, -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 2); }},
        // Over up-stem heads a rest past the stem line, where the chord's box
        // reaches only through a second's head right of the stem, follows the
        // chord in its own voice (a run ending in a second, then its rest);
        // one over the first head column is still refused. Heads are 12.5
        // px wide on this 40 px staff.
        {"ARestPastTheStemOfASecondFollowsTheChord", upSecond, otherVoice(NoteSystem::Rest()), 170, 0,
         kANewChordAfter, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"ARestOverTheFirstColumnOfASecondIsRefused", upSecond, otherVoice(NoteSystem::Rest()), 160, 0, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"ARestPastTheStemAmongTheHeadsIsRefused", upSecond, otherVoice(NoteSystem::Rest()), 170,
         (136 - 132) * 5, -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"ARestPastTheStemsOfHeadsGoingDownIsRefused", downSecond, otherVoice(NoteSystem::Rest()), 170,
         (136 - 124) * 5, -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        // A whole note's stem carries the direction it was read with, but
        // draws no line that goes either way.
        {"AWholeNoteTakesNoOtherVoice",
         [](NoteSystem& f) { return f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {132}, kWholeValue)}); },
         otherVoice(NoteSystem::Note(kStemDown, kHalfValue)), 156, 40, -1,
         [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
        {"AWholeNoteIsNoOtherVoice", oneStem, otherVoice(NoteSystem::Note(kStemDown, kWholeValue)), 156, 40,
         -1, [](NoteSystem& f, int chord) { EXPECT_EQ(f.StemCount(chord), 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        const int chord = row.setup(f);
        f.Select(0);
        const SPoint page{NoteSystem::kLeft + row.x, 200 + row.y};
        const int result = InsertNoteAt(f.context(), page, row.entry);
        if (row.expected == kANewChordAfter) {
            EXPECT_GT(result, chord);
            EXPECT_EQ(f.Offsets(0, OT_VRTE).size(), 2u);
        } else {
            EXPECT_EQ(result, row.expected == kTheChord ? chord : row.expected);
        }
        row.check(f, chord);
    }
}

TEST(NoteInsertion, ANewChordGetsAStemAndAHeadAsEntered)
{
    // The stem's box as entered: the note-column layout that follows the
    // insertion in the program is left out.
    struct WithoutPlacement {
        IScorePlacement* m_pSaved = SetScorePlacement(nullptr);
        ~WithoutPlacement() { SetScorePlacement(m_pSaved); }
    } const withoutPlacement;
    NoteSystem f;
    NoteEntry entry = NoteSystem::Note(kStemDown, 5);
    entry.m_bDots = 1;
    const int chord = f.Insert(200, 131, entry);
    ASSERT_GT(chord, 0);
    EXPECT_TRUE(HasTag(f.At(chord), "vrte"));
    EXPECT_EQ(f.StemCount(chord), 1);
    const StemRecord* stem = f.Stem(chord + 24);
    EXPECT_TRUE(HasTag(f.At(chord + 24), "stem"));
    EXPECT_EQ(stem->m_bValue, 5);
    EXPECT_EQ(stem->m_bDots, 1);
    EXPECT_EQ(stem->m_bShape, kStemDown | 0x10);
    EXPECT_EQ(stem->m_Header.m_bFlags & kObjNoteEdited, kObjNoteEdited);
    EXPECT_EQ(BoxEdges(stem->m_Header.m_rcBox)[0], 196);
    EXPECT_EQ(BoxEdges(stem->m_Header.m_rcBox)[2], 204);
    const std::uint8_t* note = f.At(chord + 24 + 36);
    EXPECT_TRUE(HasTag(note, "not~"));
    EXPECT_EQ(note[9], 131);
    EXPECT_EQ(note[13], 85);
    EXPECT_EQ(note[14], 85);
    EXPECT_EQ(note[15], 0); // no mouse entry is under way
    EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[0], 1);
    ASSERT_FALSE(f.midi.m_aRefreshedMeasures.empty());
    EXPECT_EQ(f.midi.m_aRefreshedMeasures.back(), (std::pair<int, int>{0, chord}));
}

// A chord named as lying before the point only shortens the look for the
// chord before it: what goes in, where, and where cursor 0 stands after are
// what the look from the stave's start gives, whichever chord is named.
TEST(NoteInsertion, AChordNamedBeforeThePointChangesNothingButTheWalk)
{
    struct Row {
        const char* name;
        // The record named for an insertion at stave x: the stave's chords
        // and stems, in stream order, as they stand before it.
        std::function<int(const std::vector<int>& chords, const std::vector<int>& stems, int x,
                          NoteSystem& f)>
            named;
    };
    const Row rows[] = {
        {"the chord nearest left of the point",
         [](const std::vector<int>& chords, const std::vector<int>&, int x, NoteSystem& f) {
             int named = -1;
             for (const int chord : chords)
                 if (reinterpret_cast<const VovObject*>(f.At(chord))->m_rcBox.right < x)
                     named = chord;
             return named;
         }},
        {"the first chord",
         [](const std::vector<int>& chords, const std::vector<int>&, int, NoteSystem&) {
             return chords.empty() ? -1 : chords.front();
         }},
        {"the last chord, right of the point at times",
         [](const std::vector<int>& chords, const std::vector<int>&, int, NoteSystem&) {
             return chords.empty() ? -1 : chords.back();
         }},
        {"a stem, not a chord",
         [](const std::vector<int>&, const std::vector<int>& stems, int, NoteSystem&) {
             return stems.empty() ? -1 : stems.front();
         }},
        {"the stave's start",
         [](const std::vector<int>&, const std::vector<int>&, int, NoteSystem&) { return 0; }},
    };
    // New chords left to right and between, a stem joining a chord, and one
    // left of them all.
    const std::pair<int, int> points[] = {{100, 131}, {300, 129}, {200, 133}, {250, 131},
                                          {252, 125}, {350, 131}, {30, 131}};
    const auto slotOf = [](NoteSystem& f) {
        const ScoreCursor* cursor = GetScoreCursor(f.context(), 0);
        const StaveIterSlot& slot = cursor->m_aSlots[cursor->m_anIndex[CD_STAVE]];
        return std::vector<int>{slot.m_nPrevChord, slot.m_nChord, slot.m_nStem,
                                slot.m_nNote,      slot.m_nPrevObject, slot.m_nObject};
    };
    // Each insertion's result, cursor 0's slot after it and the stave's bytes;
    // the record named, if any, by `named`.
    struct Step {
        int result;
        std::vector<int> slot;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Step&) const = default;
    };
    const auto insertAll = [&](const Row* row) {
        NoteSystem f;
        std::vector<Step> steps;
        for (const auto& [x, position] : points) {
            NoteEntry entry = NoteSystem::Note();
            if (row != nullptr)
                entry.m_nChordBefore =
                    row->named(f.Offsets(0, OT_VRTE), f.Offsets(0, OT_STEM), x, f);
            const int result = f.Insert(x, position, entry);
            const std::vector<int> slot = slotOf(f);
            steps.push_back({result, slot, f.Bytes(0)});
        }
        EXPECT_EQ(f.Offsets(0, OT_VRTE).size(), 6u) << "one stem joined a chord";
        return steps;
    };
    const std::vector<Step> walked = insertAll(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Step> named = insertAll(&row);
        ASSERT_EQ(named.size(), walked.size());
        for (std::size_t n = 0; n < named.size(); ++n) {
            SCOPED_TRACE(points[n].first);
            EXPECT_EQ(named[n].result, walked[n].result);
            EXPECT_EQ(named[n].slot, walked[n].slot);
            EXPECT_TRUE(named[n].bytes == walked[n].bytes);
        }
    }
}

TEST(NoteInsertion, AChordMadeForAStemThatIsRefusedIsTakenOutAgain)
{
    NoteSystem f;
    const std::vector<std::uint8_t> before = f.Bytes(0);
    NoteEntry entry = NoteSystem::Note(0x01); // flagged, but pointing nowhere
    entry.m_bPlacement = 0x80;
    f.Select(0);
    EXPECT_EQ(InsertNoteAt(f.context(), NoteSystem::PageAt(200, 132), entry), -1);
    EXPECT_EQ(f.Bytes(0), before);
    EXPECT_TRUE(f.Offsets(0, OT_VRTE).empty());
}

TEST(NoteInsertion, ALinkedBeamedNoteJoinsItsNeighboursGroupAndVoice)
{
    NoteSystem f;
    NoteEntry first = NoteSystem::Note(kStemUp | kStemBeamed, 5);
    first.m_bBeams = 0x01;
    const int a = f.Insert(150, 132, first);
    ASSERT_GT(a, 0);
    ChangeNoteVoice(GetStaveHeader(f.context(), 0), f.Stem(a + 24), 2);
    NoteEntry second = NoteSystem::Note(kStemUp | kStemBeamed, 5);
    second.m_bBeams = 0x10;
    second.m_bBeamLink = true;
    const int b = f.Insert(200, 131, second);
    ASSERT_GT(b, a);
    EXPECT_EQ(f.Stem(b + 24)->m_bVoice, 2);
    const std::vector<int> beams = f.Offsets(0, OT_BEAM);
    const std::vector<int> parts = f.Offsets(0, OT_BEAM_PART);
    ASSERT_EQ(beams.size(), 1u);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(GetStemGroupId(f.context(), 0, parts[0]), GetStemGroupId(f.context(), 0, beams[0]));
    // Each stem counted once, under its voice.
    EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[0], 0);
    EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[2], 2);
}

TEST(NoteInsertion, HeadsAddedToAStem)
{
    struct Row {
        const char* name;
        std::vector<int> heads;
        int position;
        int stave; // the stave of the point
        int filter;
        int expected; // -1, or the number of heads after
        std::uint8_t placement;
    };
    const std::vector<Row> rows = {
        {"AFreePosition", {134}, 130, 0, 0, 2, 0},
        {"EightHeadsAreTheMost", {140, 139, 138, 137, 136, 135, 134, 133}, 128, 0, 0, -1, 0},
        {"AHeldPosition", {134, 130}, 130, 0, 0, -1, 0},
        {"AnotherValueThanTheFilter", {134}, 130, 0, 5, -1, 0},
        {"TheFilter'sValue", {134}, 130, 0, 4, 2, 0},
        {"InTheStaveBelow", {130}, 134, 1, 0, 2, 0x10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NoteSystem f;
        const int chord = f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, row.heads)});
        // A chord reaching down into the stave below, as one with a head
        // drawn there is laid out.
        f.Object(chord)->m_rcBox.bottom = 100;
        f.Stem(chord + 24)->m_Header.m_rcBox.bottom = 60;
        const std::vector<std::uint8_t> before = f.Bytes(0);
        f.Select(0);
        const int result =
            AddNoteToChordAt(f.context(), NoteSystem::PageAt(156, row.position, row.stave),
                             row.filter);
        if (row.expected < 0) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(f.Bytes(0), before);
            continue;
        }
        EXPECT_EQ(result, chord);
        EXPECT_EQ(StemNoteCount(*f.Stem(chord + 24)), row.expected);
        bool found = false;
        for (int offset : f.Offsets(0, OT_NOTE)) {
            if (f.At(offset)[9] == row.position && (f.At(offset)[10] & 0x30) == row.placement) {
                found = true;
                EXPECT_EQ(f.At(offset)[14], 85);
            }
        }
        EXPECT_TRUE(found);
        if (row.placement == 0x10) {
            f.Select(1);
            EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_nFromAbove, 1);
        }
    }
}

TEST(NoteInsertion, AMeasureRestGoesIntoEveryStaveOrNone)
{
    {
        SCOPED_TRACE("Accepted");
        NoteSystem f;
        f.Barline(0, 200);
        f.Barline(1, 200);
        f.Select(0);
        const int chord = InsertMeasureRestAt(f.context(), NoteSystem::PageAt(100, 132), 0x84, 0);
        ASSERT_GT(chord, 0);
        for (int stave = 0; stave < 2; ++stave) {
            const std::vector<int> chords = f.Offsets(stave, OT_VRTE);
            ASSERT_EQ(chords.size(), 1u);
            // Between the clef's right edge (25) and the barline's left (196).
            EXPECT_EQ(f.Object(chords[0])->m_rcBox.left, (25 + 196) / 2);
            EXPECT_EQ(f.Stem(chords[0] + 24)->m_bValue, 0x84);
            EXPECT_EQ(GetStaveHeader(f.context(), 0)->m_anVoiceStems[0], 1);
        }
        EXPECT_EQ(f.midi.m_aRefreshedMeasures.size(), 2u);
        f.Select(0);
        EXPECT_EQ(InsertNoteAt(f.context(), NoteSystem::PageAt(120, 132), NoteSystem::Note()), -1);
    }
    {
        SCOPED_TRACE("AStaveWithANote");
        NoteSystem f;
        f.Select(1);
        f.Writer().Chord(150, {NoteSystem::Plan(kStemUp, {132})});
        const std::vector<std::uint8_t> first = f.Bytes(0);
        f.Select(0);
        EXPECT_EQ(InsertMeasureRestAt(f.context(), NoteSystem::PageAt(100, 132), 0x84, 0), -1);
        EXPECT_EQ(f.Bytes(0), first);
    }
    {
        // The last stave cannot grow to hold it: the staves before keep no
        // rest either.
        SCOPED_TRACE("AFullStave");
        NoteSystem f;
        const std::vector<std::uint8_t> first = f.Bytes(0);
        f.Select(1);
        GoToObject(f.context(), 0, GetStaveHeader(f.context(), 0)->m_nLastObject);
        while (NewObject(f.context(), 0, g_VovObjTypes[OT_TEXT].m_bSize, OT_TEXT) != nullptr) {
            f.Object(GetObjectOffset(f.context(), 0))->m_rcBox = NoteSystem::Box(300, 310);
        }
        f.Select(0);
        EXPECT_EQ(InsertMeasureRestAt(f.context(), NoteSystem::PageAt(100, 132), 0x84, 0), -1);
        EXPECT_EQ(f.Bytes(0), first);
        EXPECT_TRUE(f.Offsets(1, OT_VRTE).empty());
    }
}

TEST(NoteInsertion, ATieRecordFollowsTheNoteAndItsTies)
{
    NoteSystem f;
    StemPlan plan = NoteSystem::Plan(kStemUp, {134, 130});
    plan.notes[0].tieStart = true;
    const int chord = f.Writer().Chord(150, {plan});
    const int first = chord + 24 + 36;
    f.Select(0);
    const int tie = InsertTieAfterNote(f.context(), first, 42, OT_TIE_END);
    EXPECT_EQ(tie, first + 18 + 42);
    EXPECT_TRUE(HasTag(f.At(tie), "tie-"));
    EXPECT_TRUE(HasTag(f.At(tie + 42), "not~"));
    EXPECT_EQ(InsertTieAfterNote(f.context(), chord, 42, OT_TIE_END), -1);
}
