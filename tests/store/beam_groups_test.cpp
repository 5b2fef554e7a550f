// Beam groups: renumbering, the choice of the stem a new beamed stem joins,
// and the extension of groups forward and backward.

#include "store/beam_groups.h"
#include "store/records/span_records.h"
#include "support/stave_stream_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace
{

// Every beam record of the stave, in stream order.
struct BeamView {
    // Byte position of the record in the stream. It holds only until a record before it is
    // inserted, deleted or changes size, so tests take a new list after each operation.
    int offset;
    bool head;
    int id;
    int count;
    int index; // 0 for the head
};

// Reads and patches a one-stave score by byte offset. The typed accessors do not check the tag, so
// the caller must know which kind of record stands at the offset. A head is 24 bytes and a
// continuation 12, so an extension that turns one into the other shifts the offsets after it.
struct BeamStave : OneStave {
    ScoreContext* ctx() { return score.context; }
    std::uint8_t* at(int offset) { return writer.At(offset); }
    StemRecord& stem(int offset) { return *reinterpret_cast<StemRecord*>(at(offset)); }
    BeamRecord& beam(int offset) { return *reinterpret_cast<BeamRecord*>(at(offset)); }
    BeamPartRecord& part(int offset) { return *reinterpret_cast<BeamPartRecord*>(at(offset)); }

    // A chord of one up stem at x (beams both ways), with the attachment; the
    // stem's offset.
    int chordWith(int x, std::vector<int> attachments = {}, int direction = kStemUp,
                  int voice = 0)
    {
        StemPlan plan;
        plan.direction = static_cast<std::uint8_t>(direction);
        plan.voice = voice;
        plan.attachments = std::move(attachments);
        const int chord = writer.Chord(x, {plan});
        // The low nibble counts the beam lines to the right of the stem and the high nibble those
        // to its left, so 0x11 is one line each way. Tests that need a one-sided stem overwrite
        // this byte.
        stem(chord + 24).m_bBeams = 0x11;
        // A chord record takes 24 bytes and its first stem follows directly. Attachments come 36
        // bytes after the returned offset, which is why the tests write `stem + 36` for the beam
        // record.
        return chord + 24;
    }

    // Walks the stream by the size byte at index 4 of every record. Heads and continuations carry
    // their id and count in different record types, so each tag is read through its own accessor.
    std::vector<BeamView> beams()
    {
        std::vector<BeamView> out;
        const int last = stave()->m_nLastObject;
        for (int offset = 0; offset < last; offset += at(offset)[4]) {
            if (HasTag(at(offset), "beam"))
                out.push_back({offset, true, beam(offset).m_nId, beam(offset).m_bStems, 0});
            else if (HasTag(at(offset), "bea~"))
                out.push_back(
                    {offset, false, part(offset).m_nId, part(offset).m_bStems, part(offset).m_bPart});
        }
        return out;
    }

    // Checks the invariant of renumbered groups.
    void expectWholeGroups()
    {
        // Keyed by id, while the vector keeps stream order. A head that stands after one of its
        // continuations therefore shows up as a wrong front member.
        std::map<int, std::vector<BeamView>> groups;
        for (const BeamView& view : beams())
            groups[view.id].push_back(view);
        for (const auto& [id, members] : groups) {
            SCOPED_TRACE(testing::Message() << "group " << id);
            // Stops the check here on failure, because the count of the front record is only
            // comparable when that record is a head. ASSERT leaves this helper only; the calling
            // test goes on.
            ASSERT_TRUE(members.front().head) << "the head comes first";
            EXPECT_EQ(static_cast<int>(members.size()), members.front().count);
            // Starts at 1 because the head has no part number. In a group of three the
            // continuations must read 1 and 2 in stream order, and a group of one skips the loop.
            for (std::size_t i = 1; i < members.size(); ++i) {
                EXPECT_FALSE(members[i].head);
                EXPECT_EQ(members[i].count, members.front().count);
                EXPECT_EQ(members[i].index, static_cast<int>(i));
            }
        }
    }
};

// Makes the stems at the offsets one group with the id.
void group(BeamStave& s, const std::vector<int>& beamRecords, int id)
{
    // The first offset must hold a "beam" record and the others "bea~" records, as the ids are
    // written through different types. Only id, count and part number are set; boxes and stem
    // marks stay as they were.
    s.beam(beamRecords[0]).m_nId = static_cast<std::int16_t>(id);
    s.beam(beamRecords[0]).m_bStems = static_cast<std::uint8_t>(beamRecords.size());
    for (std::size_t i = 1; i < beamRecords.size(); ++i) {
        s.part(beamRecords[i]).m_nId = static_cast<std::int16_t>(id);
        s.part(beamRecords[i]).m_bStems = static_cast<std::uint8_t>(beamRecords.size());
        s.part(beamRecords[i]).m_bPart = static_cast<std::uint8_t>(i);
    }
}

} // namespace

// Three chords where the last two already form group 7. The new stem stands before them, so its
// own head record has to take over the id while the old head shrinks to a continuation.
TEST(BeamGroups, ANewStemBeforeTheGroupBecomesItsHead)
{
    BeamStave s;
    const int newStem = s.chordWith(100, {OT_BEAM});
    const int second = s.chordWith(200, {OT_BEAM});
    const int third = s.chordWith(300, {OT_BEAM_PART});
    group(s, {second + 36, third + 36}, 7);
    ASSERT_TRUE(ExtendBeamForward(s.ctx(), 0, newStem + 36, newStem, false));
    const std::vector<BeamView> beams = s.beams();
    ASSERT_EQ(beams.size(), 3u);
    EXPECT_EQ(beams[0].offset, newStem + 36);
    EXPECT_TRUE(beams[0].head);
    EXPECT_FALSE(beams[1].head) << "the old head turned into a continuation";
    s.expectWholeGroups();
    EXPECT_EQ(beams[0].id, 7);
    EXPECT_EQ(beams[0].count, 3);
    // The old head shrank from 24 to 12 bytes, so the third stem now stands 12 bytes earlier than
    // when it was written.
    EXPECT_EQ(s.beam(newStem + 36).m_Header.m_rcBox.right, s.stem(third - 12).m_Header.m_rcBox.right)
        << "the beam reaches the group's last stem";
}

// The new stem comes with a 24-byte head of its own between the two members of group 9. Joining
// must turn that head into a continuation and move the third stem's part number from 1 to 2.
TEST(BeamGroups, ANewStemInsideAGroupBecomesAContinuation)
{
    BeamStave s;
    const int first = s.chordWith(100, {OT_BEAM});
    const int newStem = s.chordWith(200, {OT_BEAM});
    const int third = s.chordWith(300, {OT_BEAM_PART});
    group(s, {first + 36, third + 36}, 9);
    ASSERT_TRUE(ExtendBeamForward(s.ctx(), 0, newStem + 36, newStem, false));
    const std::vector<BeamView> beams = s.beams();
    ASSERT_EQ(beams.size(), 3u);
    EXPECT_FALSE(beams[1].head);
    EXPECT_EQ(beams[1].offset, newStem + 36);
    s.expectWholeGroups();
    EXPECT_EQ(beams[0].count, 3);
}

TEST(BeamGroups, ChooseBeamPartner)
{
    // One stem of the chord that is searched for a partner. `beams` goes straight into the stem's
    // beam byte, so 0 means a stem without lines on either side.
    struct Candidate {
        int direction;
        int voice;
        int beams;
        SRect box;
    };
    struct Row {
        const char* name;
        std::vector<Candidate> candidates;
        int chosen; // index, -1 none
    };
    // The new stem's box also runs from 0 to 30, so with equal directions the box ending at 30 is
    // nearer than the one ending at 60.
    const SRect nearBox{200, 0, 210, 30};  // head end (bottom) 30 from an up stem
    const SRect farBox{200, 0, 210, 60};
    // In the last row the nearer stem has voice 2, the one voice passed as excluded, so the
    // farther voice-0 stem is chosen. In the two rows that expect -1 the only candidate fails the
    // direction or the beam test.
    const Row rows[] = {
        {"the nearest head end wins", {{kStemUp, 0, 1, farBox}, {kStemUp, 1, 1, nearBox}}, 1},
        {"the first on equal distances", {{kStemUp, 0, 1, nearBox}, {kStemUp, 1, 1, nearBox}}, 0},
        {"another direction is passed over", {{kStemDown, 0, 1, nearBox}}, -1},
        {"a stem without beams is passed over", {{kStemUp, 0, 0, nearBox}}, -1},
        {"an excluded voice is passed over", {{kStemUp, 2, 1, nearBox}, {kStemUp, 0, 1, farBox}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BeamStave s;
        const int newStem = s.chordWith(100, {OT_BEAM});
        s.stem(newStem).m_Header.m_rcBox = {100, 0, 110, 30};
        std::vector<StemPlan> plans(row.candidates.size());
        for (std::size_t i = 0; i < plans.size(); ++i) {
            plans[i].direction = static_cast<std::uint8_t>(row.candidates[i].direction);
            plans[i].voice = row.candidates[i].voice;
            plans[i].box = row.candidates[i].box;
        }
        const int chord = s.writer.Chord(200, plans);
        std::vector<int> stems;
        // The plans have no attachments, so a stem of 36 bytes and one note of 18 make the stride
        // of 54. The beam byte is patched afterwards because the plan does not carry it.
        for (int offset = chord + 24, i = 0; i < static_cast<int>(plans.size());
             offset += 36 + 18, ++i) {
            s.stem(offset).m_bBeams = static_cast<std::uint8_t>(row.candidates[i].beams);
            stems.push_back(offset);
        }
        const int excluded[] = {2};
        const int chosen = ChooseBeamPartner(s.ctx(), 0, chord, excluded, 1, newStem);
        // The function answers with a stream offset, not an index, so the expected row number is
        // looked up in the collected stems.
        EXPECT_EQ(chosen, row.chosen < 0 ? -1 : stems[static_cast<std::size_t>(row.chosen)]);
    }
}

// Voice 1 of the new chord already has a beam going right. The voice-1 stem in the next chord must
// then be left out, although its box is nearer than that of the voice-0 stem.
TEST(BeamGroups, AVoiceBeamingOnFromTheNewChordIsNotJoinedAgain)
{
    BeamStave s;
    // The new chord: the new stem (voice 0) and a voice-1 stem already beamed
    // toward the next stem.
    StemPlan fresh;
    fresh.attachments = {OT_BEAM};
    StemPlan busy;
    busy.voice = 1;
    busy.box = {100, 0, 110, 30};
    const int chord = s.writer.Chord(100, {fresh, busy});
    const int newStem = chord + 24;
    // Skips the new stem (36), its beam head (24) and its note (18) to reach the second stem of
    // the same chord.
    const int busyStem = newStem + 36 + 24 + 18;
    // Both stems of the chord beam to the right only. For the voice-1 stem this byte is what marks
    // its voice as busy; it has no beam record of its own here.
    s.stem(newStem).m_bBeams = 0x01;
    s.stem(busyStem).m_bBeams = 0x01;
    // The next chord: a voice-1 stem nearer than a voice-0 one.
    StemPlan nearVoice1;
    nearVoice1.voice = 1;
    nearVoice1.box = {200, 0, 210, 30};
    nearVoice1.attachments = {OT_BEAM};
    StemPlan farVoice0;
    farVoice0.box = {200, 0, 210, 90};
    farVoice0.attachments = {OT_BEAM};
    const int next = s.writer.Chord(200, {nearVoice1, farVoice0});
    const int voice0 = next + 24 + 36 + 24 + 18;
    s.stem(next + 24).m_bBeams = 0x10;
    s.stem(voice0).m_bBeams = 0x10;
    s.stem(voice0).m_bVoice = 0;
    // Two groups of one with different ids, so the id found on the new stem's beam afterwards
    // tells which of the two stems was joined.
    group(s, {next + 24 + 36}, 3);
    group(s, {voice0 + 36}, 4);
    ASSERT_TRUE(ExtendBeamForward(s.ctx(), 0, newStem + 36, newStem, false));
    s.expectWholeGroups();
    EXPECT_EQ(s.beam(newStem + 36).m_nId, 4) << "joined the voice-0 stem's group";
    EXPECT_EQ(s.stem(newStem).m_bVoice, 0);
}

// The same music with the flag on and off. With it the search ends at the barline and the stem
// gets a group of its own; without it the stem joins group 5 on the other side.
TEST(BeamGroups, WithTheStopFlagABarlineLeavesAGroupOfOne)
{
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop ? "stop" : "go on");
        BeamStave s;
        const int newStem = s.chordWith(100, {OT_BEAM});
        s.stem(newStem).m_Header.m_rcBox = {100, 0, 110, 40};
        s.writer.Barline(150);
        const int next = s.chordWith(200, {OT_BEAM});
        group(s, {next + 36}, 5);
        ASSERT_TRUE(ExtendBeamForward(s.ctx(), 0, newStem + 36, newStem, stop));
        const BeamRecord& beam = s.beam(newStem + 36);
        if (stop) {
            EXPECT_EQ(beam.m_bStems, 1);
            EXPECT_EQ(beam.m_bLines, 2);
            // A group of one needs an id that is neither 0 nor that of the group behind the
            // barline.
            EXPECT_NE(beam.m_nId, 5);
            EXPECT_NE(beam.m_nId, 0);
            // The stem's box is 40 high, so a quarter gives the beam 0 to 10. It runs right to
            // 120, past the stem's edge at 110, as a stub toward the next stem.
            EXPECT_EQ(BoxEdges(beam.m_Header.m_rcBox), (std::vector<int>{100, 0, 120, 10})) << "up: the top quarter";
        } else {
            EXPECT_EQ(beam.m_nId, 5);
            EXPECT_EQ(beam.m_bStems, 2);
            // The low nibble marks a beam that goes on over a barline to the right. The mask
            // leaves the left-hand nibble out of the check.
            EXPECT_EQ(s.stem(newStem).m_bBeamAcrossBarline & 0x0F, 0x0F);
        }
        s.expectWholeGroups();
    }
}

// The marks are worked out anew on each renumbering. They appear while a barline stands between
// the stems, and they must be cleared again once it is deleted.
TEST(BeamGroups, RenumberingMarksAndClearsBarlinesBetweenStems)
{
    BeamStave s;
    const int first = s.chordWith(100, {OT_BEAM});
    const int barline = s.writer.Barline(200);
    const int second = s.chordWith(300, {OT_BEAM_PART});
    group(s, {first + 36, second + 36}, 6);
    ASSERT_TRUE(RenumberBeamGroup(s.ctx(), 0, first + 36));
    // The stem before the barline is marked in the low nibble (to the right), the one after it in
    // the high nibble (to the left).
    EXPECT_EQ(s.stem(first).m_bBeamAcrossBarline, 0x0F);
    EXPECT_EQ(s.stem(second).m_bBeamAcrossBarline, 0xF0);

    GoToObject(s.ctx(), 0, barline);
    // Removes the 32 bytes of the barline at the cursor. The head at `first + 36` keeps its
    // offset, while the second stem moves back by 32, hence `second - 32` below.
    ASSERT_NE(DeleteObjectSpace(s.ctx(), 0, 32), nullptr);
    ASSERT_TRUE(RenumberBeamGroup(s.ctx(), 0, first + 36));
    EXPECT_EQ(s.stem(first).m_bBeamAcrossBarline, 0);
    EXPECT_EQ(s.stem(second - 32).m_bBeamAcrossBarline, 0);
    EXPECT_FALSE(RenumberBeamGroup(s.ctx(), 0, second - 32)) << "no beam at a stem";
}

TEST(BeamGroups, RenumberingCompletesTheInnerStemsBeamCounts)
{
    BeamStave s;
    const int first = s.chordWith(100, {OT_BEAM});
    const int inner = s.chordWith(200, {OT_BEAM_PART});
    const int last = s.chordWith(300, {OT_BEAM_PART});
    s.stem(first).m_bBeams = 0x02;
    // The inner stem has two lines to the left and none to the right. Renumbering must fill the
    // empty side to reach 0x22, since an inner stem is beamed both ways.
    s.stem(inner).m_bBeams = 0x20;
    s.stem(last).m_bBeams = 0x20;
    group(s, {first + 36, inner + 36, last + 36}, 8);
    // A wrong part number on purpose. The group check at the end passes only if renumbering sets
    // it back to 2.
    s.part(last + 36).m_bPart = 9;
    ASSERT_TRUE(RenumberBeamGroup(s.ctx(), 0, first + 36));
    EXPECT_EQ(s.stem(inner).m_bBeams, 0x22);
    EXPECT_EQ(s.stem(first).m_bBeams, 0x02) << "the first and last stems keep theirs";
    EXPECT_EQ(s.stem(last).m_bBeams, 0x20);
    s.expectWholeGroups();
}

// Backward extension starts from a continuation record. With nothing before it, that record must
// grow into a head; with a stem before it, it stays a continuation and joins that stem's group.
TEST(BeamGroups, ExtendingBackward)
{
    BeamStave s;
    const int lone = s.chordWith(100, {OT_BEAM_PART});
    s.stem(lone).m_bBeams = 0x10;
    s.stem(lone).m_Header.m_rcBox = {100, 0, 110, 40};
    ASSERT_TRUE(ExtendBeamBackward(s.ctx(), 0, lone + 36, lone, false));
    ASSERT_TRUE(HasTag(s.at(lone + 36), "beam")) << "no stem before: a group of one";
    EXPECT_EQ(s.beam(lone + 36).m_bStems, 1);
    // Mirrors the forward case: the stub runs left to 90, past the stem's edge at 100, and is a
    // quarter of the 40 high stem.
    EXPECT_EQ(BoxEdges(s.beam(lone + 36).m_Header.m_rcBox), (std::vector<int>{90, 0, 110, 10}));
    EXPECT_EQ(s.stem(lone).m_bBeamAcrossBarline, 0xF0);

    // Written after the first extension, when the record of the first stem already has its 24
    // bytes, so the second extension does not shift this offset.
    const int next = s.chordWith(200, {OT_BEAM_PART}, kStemUp, 2);
    s.stem(next).m_bVoice = 3;
    ASSERT_TRUE(ExtendBeamBackward(s.ctx(), 0, next + 36, next, false));
    EXPECT_EQ(s.beam(lone + 36).m_bStems, 2);
    EXPECT_EQ(s.part(next + 36).m_nId, s.beam(lone + 36).m_nId);
    EXPECT_EQ(s.stem(next).m_bVoice, 0) << "the stem takes its partner's voice";
    s.expectWholeGroups();
}

// Adds beams to twelve plain stems in random order and direction, and checks the group invariant
// after each step. This reaches mixes of joins before, inside and after groups that the fixed
// cases do not list.
TEST(BeamGroups, RandomExtensionsKeepEveryGroupWhole)
{
    // A fixed seed, so a failing round can be run again.
    std::mt19937 random(20261214);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        BeamStave s;
        std::vector<int> xs;
        for (int i = 0; i < 12; ++i)
            xs.push_back(100 + 50 * i);
        for (const int x : xs) {
            const int stem = s.chordWith(x);
            // Clears the default 0x11, as a stem with lines but no beam record could be picked as
            // a partner before its turn.
            s.stem(stem).m_bBeams = 0;
        }
        std::vector<int> order(xs.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::shuffle(order.begin(), order.end(), random);
        for (const int which : order) {
            // Find the chord's stem now, as earlier extensions moved records.
            int stem = -1;
            // Counts stems in stream order. Extensions add and resize beam records but leave the
            // number and order of stems alone, so the n-th stem stays the same stem.
            for (int offset = 0, n = -1; offset < s.stave()->m_nLastObject;
                 offset += s.at(offset)[4])
                if (HasTag(s.at(offset), "stem") && ++n == which)
                    stem = offset;
            ASSERT_GE(stem, 0);
            const bool forward = (random() & 1) != 0;
            s.stem(stem).m_bBeams = forward ? 0x01 : 0x10;
            // Puts the cursor right behind the stem record, where attachments belong, ahead of the
            // notes. The space made there must match the type: 24 bytes for a head, 12 for a
            // continuation.
            GoToObject(s.ctx(), 0, stem + 36);
            ASSERT_NE(NewObject(s.ctx(), 0, forward ? 24 : 12, forward ? OT_BEAM : OT_BEAM_PART),
                      nullptr);
            ASSERT_TRUE(forward ? ExtendBeamForward(s.ctx(), 0, stem + 36, stem, false)
                                : ExtendBeamBackward(s.ctx(), 0, stem + 36, stem, false));
            s.expectWholeGroups();
        }
    }
}

namespace
{

// A group of sixteenths as the beam tools leave it (the first stem beamed to
// the right, the last to the left, the inner ones both ways), with a barline
// after each stem listed in `barlinesAfter`, renumbered; the stems' offsets.
std::vector<int> sixteenthGroup(BeamStave& s, int stems, const std::vector<int>& barlinesAfter,
                                int id = 11)
{
    std::vector<int> stemOffsets;
    std::vector<int> beamRecords;
    for (int i = 0; i < stems; ++i) {
        const int x = 100 + 100 * i;
        const int stem = s.chordWith(x, {i == 0 ? OT_BEAM : OT_BEAM_PART});
        StemRecord& record = s.stem(stem);
        record.m_bValue = 6;
        record.m_bShape = static_cast<std::uint8_t>(record.m_bShape | kStemBeamed);
        // Two lines on the sides that face another member. The outer sides stay 0, so a later cut
        // and join can be compared byte by byte.
        record.m_bBeams = i == 0 ? 0x02 : i == stems - 1 ? 0x20 : 0x22;
        stemOffsets.push_back(stem);
        beamRecords.push_back(stem + 36);
        // Barlines stand halfway between two chords and are appended in stream order, so the
        // offsets already collected stay valid.
        if (std::find(barlinesAfter.begin(), barlinesAfter.end(), i) != barlinesAfter.end())
            s.writer.Barline(x + 50);
    }
    group(s, beamRecords, id);
    // Sets the across-barline marks that follow from the barlines just written. EXPECT is used
    // because ASSERT cannot return from a function with a value.
    EXPECT_TRUE(RenumberBeamGroup(s.ctx(), 0, beamRecords[0]));
    return stemOffsets;
}

// The stave's stems, in order: a cut moves the records after it.
std::vector<int> stemsOf(BeamStave& s)
{
    std::vector<int> stems;
    for (int offset = 0; offset < s.stave()->m_nLastObject; offset += s.at(offset)[4])
        if (HasTag(s.at(offset), "stem"))
            stems.push_back(offset);
    return stems;
}

// Copies the bytes, since later passes change the stream in place. It goes up to `m_nUsed`, so
// anything stored behind the last object is compared too.
std::vector<std::uint8_t> streamOf(BeamStave& s)
{
    const std::uint8_t* stream = s.at(0);
    return {stream, stream + s.stave()->m_nUsed};
}

} // namespace

// Barlines after stems 1 and 3 split five stems into parts of 2, 2 and 1. The first part keeps its
// head and id; stems 2 and 4 carried continuations and need new heads with ids of their own.
TEST(StaffBeamPasses, AGroupIsCutAtEveryBarlineItCrosses)
{
    BeamStave s;
    sixteenthGroup(s, 5, {1, 3});
    ASSERT_TRUE(FixStaffBeams(s.ctx(), 0));
    // Looked up again because each new head is 12 bytes longer than the continuation it replaces
    // and pushes later stems back.
    const std::vector<int> stems = stemsOf(s);
    ASSERT_EQ(stems.size(), 5u);
    s.expectWholeGroups();
    const std::vector<BeamView> beams = s.beams();
    ASSERT_EQ(beams.size(), 5u);
    std::vector<int> heads;
    for (const BeamView& view : beams)
        if (view.head)
            heads.push_back(view.offset);
    ASSERT_EQ(heads.size(), 3u);
    EXPECT_EQ(s.beam(heads[0]).m_nId, 11) << "the first part keeps the group";
    EXPECT_EQ(s.beam(heads[0]).m_bStems, 2);
    EXPECT_EQ(s.beam(heads[1]).m_bStems, 2);
    EXPECT_EQ(s.beam(heads[2]).m_bStems, 1);
    EXPECT_NE(s.beam(heads[1]).m_nId, 11);
    EXPECT_NE(s.beam(heads[2]).m_nId, s.beam(heads[1]).m_nId);
    EXPECT_EQ(s.beam(heads[1]).m_bLines, 2) << "a new group's beam byte";
    // Either side of a cut the stems are marked as continuing and keep only
    // the lines away from the barline.
    struct Expected {
        int beams;
        int marks;
    };
    // Stem 1 goes from 0x22 to 0x20 because the line side toward the barline is dropped, and stem
    // 2 from 0x22 to 0x02. The last stem had only left lines, so 0x20 becomes 0.
    const Expected expected[] = {{0x02, 0x00}, {0x20, 0x0F}, {0x02, 0xF0}, {0x20, 0x0F}, {0x00, 0xF0}};
    for (std::size_t i = 0; i < stems.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stem " << i);
        EXPECT_EQ(s.stem(stems[i]).m_bBeams, expected[i].beams);
        EXPECT_EQ(s.stem(stems[i]).m_bBeamAcrossBarline, expected[i].marks);
    }
    // The return value tells whether anything changed, so a second pass over the cut stave must
    // give false.
    EXPECT_FALSE(FixStaffBeams(s.ctx(), 0)) << "nothing is left to cut";
}

// Joining must undo the cut exactly: ids, head and continuation records, part numbers, boxes and
// the line counts dropped at the barline. Four stems are split as 1+3, 2+2 and 1+2+1.
TEST(StaffBeamPasses, AGroupCutAndJoinedAgainIsTheSameGroup)
{
    for (const std::vector<int>& barlines : {std::vector<int>{0}, std::vector<int>{1},
                                             std::vector<int>{0, 2}}) {
        SCOPED_TRACE(testing::Message() << "barlines after " << barlines.size() << " stems");
        BeamStave s;
        sixteenthGroup(s, 4, barlines);
        const std::vector<std::uint8_t> whole = streamOf(s);
        ASSERT_TRUE(FixStaffBeams(s.ctx(), 0));
        // Makes sure the cut changed something; otherwise the equality below would hold without
        // any join.
        ASSERT_NE(streamOf(s), whole);
        EXPECT_TRUE(MeasureBeamsCrossBarline(s.ctx(), 0));
        EXPECT_EQ(streamOf(s), whole);
        EXPECT_FALSE(MeasureBeamsCrossBarline(s.ctx(), 0));
    }
}

// Each row after the first breaks one condition for a join: the marks on both stems, the same
// voice, or a single barline between them.
TEST(StaffBeamPasses, OnlyAContinuedGroupOfTheSameVoiceJustAfterTheBarlineJoins)
{
    struct Row {
        const char* szName;
        int nBarlines;
        bool bMarked;
        int nLaterVoice;
        bool bJoined;
    };
    const Row rows[] = {
        {"continued over one barline", 1, true, 0, true},
        {"not marked as continuing", 1, false, 0, false},
        {"another voice after the barline", 1, true, 1, false},
        {"two barlines between", 2, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        BeamStave s;
        const int first = s.chordWith(100, {OT_BEAM});
        const int second = s.chordWith(200, {OT_BEAM_PART});
        for (int i = 0; i < row.nBarlines; ++i)
            s.writer.Barline(250 + 10 * i);
        const int third = s.chordWith(300, {OT_BEAM}, kStemUp, row.nLaterVoice);
        group(s, {first + 36, second + 36}, 3);
        group(s, {third + 36}, 4);
        if (row.bMarked) {
            // The marks must face each other over the barline, to the right on the last stem
            // before it and to the left on the first stem after it.
            s.stem(second).m_bBeamAcrossBarline = 0x0F;
            s.stem(third).m_bBeamAcrossBarline = 0xF0;
        }
        EXPECT_EQ(MeasureBeamsCrossBarline(s.ctx(), 0), row.bJoined);
        s.expectWholeGroups();
        // The first head counts 3 when the later group of one was taken in, and stays at 2 when
        // the groups are left apart.
        EXPECT_EQ(s.beams().front().count, row.bJoined ? 3 : 2);
    }
}
