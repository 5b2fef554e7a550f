// Hairpins and velocity ramps: the velocities they give the notes they cover,
// and taking them back.

#include "midi/sequence/measure_event.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/ramp_events.h"
#include "midi_test_support.h"

#include <gtest/gtest.h>

namespace
{

// Checks how hairpins and velocity ramps change note velocities and how they are taken back. The
// fixture's helpers insert events into one track and return the stored objects, so a test builds
// its ramp and notes first, calls ApplyRamp with false to apply or true to take back, and then
// reads the velocities through the same pointers. A hairpin is a linked pair of span events and
// affects one voice, while a velocity ramp is a single event with a length.
constexpr std::uint8_t kVoice = 2;

class RampTest : public ::testing::Test, protected MidiFixture
{
protected:
    // Base and current velocity start equal, so a later difference comes from a ramp. The pointer
    // returned is looked up in the track, because the local note ends with this call.
    CNoteEvent* AddNote(std::int32_t tick, int base, std::uint8_t voice = kVoice)
    {
        CVoiceNoteEvent note(true, voice);
        note.SetTimeOffset(tick);
        note.SetBaseVelocity(base);
        note.SetVelocity(base);
        // Pitches cycle from 60 to 71, so two notes at one tick, such as the pair at 300 in the
        // interpolation test, differ in pitch.
        note.SetPitch(60 + static_cast<int>(m_nNotes++ % 12));
        return AsNoteEvent(m_pTrack->EventAt(
            note.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 10, false, false)));
    }
    CSpanEvent* AddHairpin(std::int32_t from, std::int32_t to, int startLevel, int endLevel)
    {
        CSpanEvent start(true, kVoice, 1, static_cast<std::uint8_t>(startLevel));
        start.SetTimeOffset(from);
        CSpanEvent end(false, kVoice, 1, static_cast<std::uint8_t>(endLevel));
        end.SetTimeOffset(to);
        auto* s = AsHairpinEvent(m_pTrack->EventAt(
            start.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false)));
        auto* e = AsHairpinEvent(m_pTrack->EventAt(
            end.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false)));
        // Both directions are linked by hand, since the two ends are inserted separately; the
        // tests reach the end through the start's partner.
        s->SetPartner(e);
        e->SetPartner(s);
        return s;
    }
    // Takes a length where AddHairpin takes an end tick: from 100 with length 500 reaches tick
    // 600.
    CValueEvent* AddRamp(std::int32_t from, int length, int startLevel, int endLevel)
    {
        CValueEvent ramp(static_cast<std::uint8_t>(startLevel), static_cast<std::uint8_t>(endLevel),
                         length);
        ramp.SetTimeOffset(from);
        return AsVelocityRampEvent(m_pTrack->EventAt(
            ramp.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false)));
    }
    static std::vector<int> Velocities(const std::vector<CNoteEvent*>& notes)
    {
        std::vector<int> velocities;
        for (const CNoteEvent* note : notes)
            velocities.push_back(note->GetVelocity());
        return velocities;
    }

    unsigned m_nNotes = 0;
};

TEST_F(RampTest, AHairpinInterpolatesBetweenItsLevels)
{
    CSpanEvent* hairpin = AddHairpin(0, 1000, 50, 105);
    // The levels spread over the covered notes, ticks 100 to 500, and not over the hairpin's 0 to
    // 1000: the note at 300 is halfway, (50 + 105) / 2 = 77 rounded down.
    const std::vector<CNoteEvent*> notes = {AddNote(100, 80), AddNote(300, 80), AddNote(500, 80)};
    CNoteEvent* otherVoice = AddNote(300, 80, 7);
    EXPECT_EQ(hairpin->ApplyRamp(m_ctx, kVoice, false), 3);
    // Levels 50, 77 and 105: the base velocity - 35, - 8 and + 20.
    EXPECT_EQ(Velocities(notes), (std::vector<int>{45, 72, 100}));
    EXPECT_EQ(otherVoice->GetVelocity(), 80);

    // Taken back, every note has its base velocity again.
    hairpin->ApplyRamp(m_ctx, kVoice, true);
    EXPECT_EQ(Velocities(notes), (std::vector<int>{80, 80, 80}));
}

TEST_F(RampTest, VelocitiesStayWithinMidiRange)
{
    // Level 85 is neutral, so these ends shift by -85 + 0 and 127 - 85 = 42: 20 - 85 is held at 0
    // and 120 + 42 at 127.
    CSpanEvent* hairpin = AddHairpin(0, 1000, 0, 127);
    const std::vector<CNoteEvent*> notes = {AddNote(100, 20), AddNote(500, 120)};
    hairpin->ApplyRamp(m_ctx, kVoice, false);
    EXPECT_EQ(Velocities(notes), (std::vector<int>{0, 127}));
}

// Over one note the range has no length: the note takes the end level rather
// than a division by zero.
TEST_F(RampTest, AHairpinOverOneNoteTakesItsEndLevel)
{
    CSpanEvent* hairpin = AddHairpin(0, 1000, 50, 105);
    CNoteEvent* note = AddNote(400, 80);
    EXPECT_EQ(hairpin->ApplyRamp(m_ctx, kVoice, false), 1);
    // The end level 105 adds 20 to the base 80; the start level 50 would have given 45.
    EXPECT_EQ(note->GetVelocity(), 100);
}

TEST_F(RampTest, AHairpinWithBothEndsAtOneTickDoesNothing)
{
    CSpanEvent* hairpin = AddHairpin(200, 200, 50, 105);
    CNoteEvent* note = AddNote(200, 80);
    // The count is 0 although a note lies on that very tick.
    EXPECT_EQ(hairpin->ApplyRamp(m_ctx, kVoice, false), 0);
    EXPECT_EQ(note->GetVelocity(), 80);
}

TEST_F(RampTest, DeletingAHairpinRestoresTheVelocities)
{
    // Unrecorded, the deleted end is freed and its partner forgets it.
    m_ctx.m_bEditRecording = false;
    CSpanEvent* hairpin = AddHairpin(0, 1000, 50, 105);
    CNoteEvent* note = AddNote(100, 80);
    hairpin->ApplyRamp(m_ctx, kVoice, false);
    // Fetched before Delete, because the hairpin's start must not be used once it is freed.
    CMidiEvent* end = hairpin->GetPartner(m_ctx);
    hairpin->Delete(m_ctx, m_pTrack, false, nullptr);
    EXPECT_EQ(note->GetVelocity(), 80);
    EXPECT_EQ(end->GetPartner(m_ctx), nullptr);
}

// A ramp adds to the current velocity; taken back it restores the base
// velocity, as a hairpin does.
TEST_F(RampTest, AVelocityRampAddsAndIsTakenBack)
{
    CValueEvent* ramp = AddRamp(0, 1000, 95, 95);
    const std::vector<CNoteEvent*> notes = {AddNote(100, 60), AddNote(400, 60, 5)};
    // Level 95 adds 10 to each note; voices 2 and 5 both count, although the voice passed is 0.
    EXPECT_EQ(ramp->ApplyRamp(m_ctx, 0, false), 2);
    EXPECT_EQ(Velocities(notes), (std::vector<int>{70, 70}));
    ramp->ApplyRamp(m_ctx, 0, false);
    EXPECT_EQ(Velocities(notes), (std::vector<int>{80, 80}));
    // One call undoes both applications: velocities return to the base 60, not to 70.
    ramp->ApplyRamp(m_ctx, 0, true);
    EXPECT_EQ(Velocities(notes), (std::vector<int>{60, 60}));
}

TEST_F(RampTest, RampsMarkTheMeasuresTheyCover)
{
    CVoiceEvent measure;
    measure.SetTimeOffset(200);
    CVoiceEvent* marked =
        AsMeasureEvent(m_pTrack->EventAt(measure.InsertVoiceOrdered(m_ctx, *m_pTrack)));
    ASSERT_NE(marked, nullptr);
    // No notes are added here, so the marks follow from the measure's tick 200 lying inside the
    // span.
    CSpanEvent* hairpin = AddHairpin(0, 1000, 50, 105);
    hairpin->ApplyRamp(m_ctx, kVoice, false);
    EXPECT_EQ(marked->GetDynamicsMarks(), 1 << kVoice);
    hairpin->ApplyRamp(m_ctx, kVoice, true);
    EXPECT_EQ(marked->GetDynamicsMarks(), 0);
    CValueEvent* ramp = AddRamp(100, 500, 90, 90);
    ramp->ApplyRamp(m_ctx, 0, false);
    // A velocity ramp sets the low four bits at once, where the hairpin set just bit 2, its voice.
    EXPECT_EQ(marked->GetDynamicsMarks(), 0x0F);
}

} // namespace
