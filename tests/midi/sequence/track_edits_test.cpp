// The lookups and insertions on a track's events, its channel bookkeeping and
// the voices the console colours.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/note_event.h"
#include "midi_test_support.h"

#include <gtest/gtest.h>

namespace
{

class TrackEditTest : public ::testing::Test, protected MidiFixture
{
protected:
    void AddNote(CMidiTrack& track, int channel, std::int32_t tick)
    {
        CVoiceNoteEvent note(true, 0);
        note.SetChannel(m_ctx, channel);
        note.SetTimeOffset(tick);
        note.InsertInTrack(m_ctx, track, true, false, 0, 48, false, false);
    }
    void AddProgram(int channel, std::int32_t tick, int program)
    {
        CProgramEvent event(channel, program);
        event.SetTimeOffset(tick);
        event.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false);
    }
};

TEST_F(TrackEditTest, ProgramsAndControllersInEffect)
{
    AddProgram(3, 0, 10);
    // A channel without notes has no program, whatever its events say.
    EXPECT_EQ(m_pTrack->GetProgramAt(m_ctx, 3, 100), 0);
    AddNote(*m_pTrack, 3, 0);
    AddProgram(3, 200, 20);
    std::uint16_t handle = 0;
    EXPECT_EQ(m_pTrack->GetProgramAt(m_ctx, 3, 100, &handle), 10);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(m_pTrack->GetProgramAt(m_ctx, 3, 200), 20);

    m_pTrack->InsertControlChange(m_ctx, 3, 50, 7, 90);
    EXPECT_EQ(m_pTrack->GetControllerAt(m_ctx, 3, 7, 60), 90);
    // The same controller at the same tick is replaced, not doubled.
    const std::size_t events = m_pTrack->GetEvents().CountItems();
    m_pTrack->InsertControlChange(m_ctx, 3, 50, 7, 30);
    EXPECT_EQ(m_pTrack->GetEvents().CountItems(), events);
    EXPECT_EQ(m_pTrack->GetControllerAt(m_ctx, 3, 7, 60), 30);
    EXPECT_EQ(m_pTrack->GetControllerAt(m_ctx, 3, 7, 40), 0);
}

TEST_F(TrackEditTest, KeySignatures)
{
    int key = 9, minor = 9;
    m_pTrack->GetKeySigAt(m_ctx, key, minor, 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(minor, 0);
    m_pTrack->InsertKeySig(m_ctx, -3, 1, 100);
    m_pTrack->GetKeySigAt(m_ctx, key, minor, 150);
    EXPECT_EQ(key, -3);
    EXPECT_EQ(minor, 1);
}

// The key at tick 0 replaces the one there, keeps its minor flag, leaves a
// later key alone, and stays within seven sharps or flats.
TEST_F(TrackEditTest, TheInitialKeyReplacesTheKeyAtTickZero)
{
    struct Row {
        const char* name;
        int key;
        int heard;
    };
    const Row rows[] = {
        {"two sharps", 2, 2}, {"three flats", -3, -3}, {"nine sharps", 9, 7}, {"a byte", -128, -7}};
    m_pTrack->InsertKeySig(m_ctx, 1, 1, 0);
    m_pTrack->InsertKeySig(m_ctx, 4, 0, 384);
    const std::size_t events = m_pTrack->GetEvents().CountItems();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(m_pTrack->SetInitialKey(m_ctx, row.key), 0);
        int key = 0;
        int minor = 0;
        m_pTrack->GetKeySigAt(m_ctx, key, minor, 0);
        EXPECT_EQ(key, row.heard);
        EXPECT_EQ(minor, 1);
        m_pTrack->GetKeySigAt(m_ctx, key, minor, 384);
        EXPECT_EQ(key, 4) << "a later key stays";
    }
    EXPECT_EQ(m_pTrack->GetEvents().CountItems(), events) << "replaced, not added";
}

// A named program at tick 0 reads: channel prefix, instrument name, program.
TEST_F(TrackEditTest, AnInstrumentNameStandsBeforeItsProgram)
{
    ASSERT_TRUE(m_pTrack->SetInstrumentName(m_ctx, 2, "Viola", 40, true));
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(events[0]->IsMetaType(kMetaChannelPrefix));
    EXPECT_EQ(AsMetaEvent(events[0])->GetByte(0), 2);
    EXPECT_TRUE(events[1]->IsMetaType(kMetaInstrumentName));
    ASSERT_NE(AsProgramEvent(events[2]), nullptr);
    EXPECT_EQ(AsProgramEvent(events[2])->GetData1(), 40);
    EXPECT_EQ(events[2]->GetChannel(), 2);
    AddNote(*m_pTrack, 2, 10);
    std::string name;
    EXPECT_EQ(m_pTrack->GetProgramAndName(m_ctx, 2, name), 40);
    EXPECT_EQ(name, "Viola");
    // Named again: the name changes in place.
    ASSERT_TRUE(m_pTrack->SetInstrumentName(m_ctx, 2, "Cello", 42, false));
    EXPECT_EQ(m_pTrack->GetEvents().CountItems(), 5u);
    EXPECT_EQ(m_pTrack->GetProgramAndName(m_ctx, 2, name), 42);
    EXPECT_EQ(name, "Cello");
    // One undo step each.
    UndoGroup(m_ctx, &m_ctx.GetSequence().GetUndoList(), nullptr);
    EXPECT_EQ(m_pTrack->GetProgramAndName(m_ctx, 2, name), 40);
    EXPECT_EQ(name, "Viola");
}

TEST_F(TrackEditTest, TrackNames)
{
    char buffer[8];
    EXPECT_EQ(m_pTrack->GetDisplayName(buffer, sizeof buffer, 4), 0);
    EXPECT_STREQ(buffer, "");
    m_pTrack->SetName(m_ctx, "Melody line", true);
    EXPECT_EQ(m_pTrack->GetDisplayName(buffer, sizeof buffer, 4), 7);
    EXPECT_STREQ(buffer, "Melody ");
    EXPECT_EQ(m_views.m_aRenamed, std::vector<int>{0});
    m_pTrack->SetName(m_ctx, "Bass", false);
    EXPECT_EQ(m_pTrack->GetEvents().CountItems(), 1u);
}

TEST_F(TrackEditTest, OverlapsAreReportedOnlyWithTheOverlapSwitch)
{
    m_ctx.m_bOverlap = true;
    AddNote(*m_pTrack, 0, 0);
    EXPECT_FALSE(m_pTrack->HasOverlappingNotes(m_ctx));
    AddNote(*m_pTrack, 0, 24);
    EXPECT_TRUE(m_pTrack->HasOverlappingNotes(m_ctx));
    EXPECT_TRUE(m_ctx.GetSequence().HasOverlappingNotes(m_ctx));
    m_ctx.m_bOverlap = false;
    EXPECT_FALSE(m_pTrack->HasOverlappingNotes(m_ctx));
}

// A channel's first use in a track finds it an output channel that no other
// track's channel uses.
TEST_F(TrackEditTest, AChannelFirstUsedFindsAFreeOutput)
{
    CMidiTrack* other = m_ctx.GetSequence().InsertTrack(1);
    EXPECT_EQ(other->GetChannelMapEntry(3), 3);
    EXPECT_EQ(other->GetChannelMask(), 0u);
    AddNote(*m_pTrack, 3, 0);
    AddNote(*other, 3, 0);
    EXPECT_EQ(m_pTrack->GetChannelMapEntry(3), 3);
    EXPECT_EQ(other->GetChannelMapEntry(3), 4);
    EXPECT_EQ(other->GetChannelMask(), 1u << 3);

    // The last note-on of a channel clears its bit, and the song's when no
    // other track uses it.
    std::vector<CMidiEvent*> notes;
    const CEventList& list = other->GetEvents();
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
        notes.push_back(event);
    notes.front()->Delete(m_ctx, other, false, nullptr);
    EXPECT_EQ(other->GetChannelMask(), 0u);
    EXPECT_EQ(m_ctx.GetSequence().m_dwChannelMask, 1u << 3);
}

TEST_F(TrackEditTest, VoicePairs)
{
    EXPECT_EQ(m_pTrack->GetVoicePairCount(), 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m_pTrack->AddVoicePort(m_ctx, static_cast<std::uint8_t>(i), 1, 1), i);
    EXPECT_EQ(m_pTrack->AddVoicePort(m_ctx, 5, 1, 1), 5);
    // A 17th pair does not fit.
    EXPECT_EQ(m_pTrack->AddVoicePort(m_ctx, 40, 1, 1), 0);
    EXPECT_EQ(m_pTrack->GetVoicePairCount(), 16);
    // Unbound, the rows take the palette.
    EXPECT_EQ(m_pTrack->GetVoiceColor(m_ctx, 1), 0x0000FFu);
    EXPECT_EQ(m_pTrack->GetVoiceCount(m_ctx), m_ctx.m_nVoiceCount);
}

TEST_F(TrackEditTest, SelectingATrackRepaintsTheRange)
{
    m_ctx.m_nRangeStart = 100;
    m_ctx.m_nRangeEnd = 200;
    EXPECT_FALSE(m_pTrack->SetSelected(m_ctx, true));
    EXPECT_TRUE(m_pTrack->IsSelectedTrack());
    EXPECT_TRUE(m_pTrack->SetSelected(m_ctx, true));
    ASSERT_EQ(m_views.Of(kHintTrackRange).size(), 1u);
    EXPECT_EQ(m_views.Of(kHintTrackRange)[0].aRanges[0], (CMidiRange{100, 0, 200, 0}));
}

} // namespace
