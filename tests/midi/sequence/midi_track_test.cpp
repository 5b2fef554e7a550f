// What the events ask of their track and sequence: keeping an event in time
// order after its time changed, the tempo in effect at a tick, track slots,
// and the meta events of a document bound to a score.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi_test_support.h"

#include <climits>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

class TrackTest : public ::testing::Test, protected MidiFixture
{
protected:
    CMidiEvent* Add(std::int32_t tick, int value)
    {
        CProgramEvent event(value, value);
        event.SetTimeOffset(tick);
        return m_pTrack->EventAt(
            event.InsertInTrack(m_ctx, *m_pTrack, true, false, 0, 0, false, false));
    }
    CMidiEvent* AddMeta(std::int32_t tick, std::uint8_t type, std::vector<std::uint8_t> data,
                        CMidiTrack* track = nullptr)
    {
        CMetaEvent event(type, static_cast<std::uint32_t>(data.size()), data.data());
        event.SetTimeOffset(tick);
        CMidiTrack& target = track != nullptr ? *track : *m_pTrack;
        return target.EventAt(event.InsertInTrack(m_ctx, target, true, false, 0, 0, false, false));
    }
};

TEST_F(TrackTest, AMovedEventFindsItsPlaceInTimeOrder)
{
    CMidiEvent* moving = Add(100, 1);
    CMidiEvent* at200 = Add(200, 2);
    CMidiEvent* at300 = Add(300, 3);
    CMidiEvent* at500 = Add(500, 4);
    AddMeta(600, kMetaEndOfTrack, {});

    // A move as an edit makes it: the change recorded, the time set, the
    // event re-sorted, all in one group.
    const auto move = [&](std::int32_t tick) {
        BeginEditGroup(m_ctx, nullptr, 0);
        moving->RecordChange(m_ctx, nullptr);
        moving->SetTime(m_ctx, tick);
        const bool moved = moving->Resort(m_ctx);
        EndEditGroup(m_ctx, nullptr, 0);
        return moved;
    };
    ClearEditList(&m_ctx.GetSequence().GetUndoList());

    // Forward: before the events already at the new tick.
    EXPECT_TRUE(move(500));
    EXPECT_EQ(Events()[2], moving);
    EXPECT_EQ(Events()[3], at500);
    // Backward: after the events already at the new tick.
    EXPECT_TRUE(move(250));
    EXPECT_EQ(Events()[0], at200);
    EXPECT_EQ(Events()[1], moving);
    EXPECT_EQ(Events()[2], at300);
    EXPECT_FALSE(moving->Resort(m_ctx));

    // Beyond the end of track: the end follows and stays last.
    EXPECT_TRUE(move(900));
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{200, 300, 500, 900, 900}));
    EXPECT_TRUE(Events().back()->IsEndOfTrack());
    EXPECT_EQ(m_pTrack->m_nEndTime, 900);

    // Every move can be taken back.
    CMidiEditList& undo = m_ctx.GetSequence().GetUndoList();
    while (!undo.IsEmpty())
        UndoGroup(m_ctx, &undo, nullptr);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{100, 200, 300, 500, 600}));
}

TEST_F(TrackTest, TheTempoInEffectSkipsControllerMarkers)
{
    std::uint32_t tempo = 0;
    // No tempo event: whole-note ticks x 250000 / time base.
    EXPECT_EQ(m_ctx.GetSequence().GetTempoAt(m_ctx, tempo, 0), 0);
    EXPECT_EQ(tempo, 500000u);
    m_ctx.m_wTimeBase = 0;
    m_ctx.GetSequence().GetTempoAt(m_ctx, tempo, 0);
    EXPECT_EQ(tempo, 500000u);

    AddMeta(0, kMetaTempo, {0x0F, 0x42, 0x40}); // 1,000,000
    AddMeta(960, kMetaTempo, {0x00, 0x00, 0x00});
    CMidiEvent* marker = AddMeta(1920, kMetaTempo, {0x00, 0x00, 0x02});
    marker->SetBar(-1);
    EXPECT_NE(m_ctx.GetSequence().GetTempoAt(m_ctx, tempo, 500), 0);
    EXPECT_EQ(tempo, 1000000u);
    m_ctx.GetSequence().GetTempoAt(m_ctx, tempo, 1000);
    EXPECT_EQ(tempo, 500000u); // a stored 0 is the default, never 0
    m_ctx.GetSequence().GetTempoAt(m_ctx, tempo, 5000);
    EXPECT_EQ(tempo, 500000u);

    // In a bound document the marker plays the song's tempo, scaled by its
    // percentage.
    auto* meta = AsMetaEvent(marker);
    meta->SetTempoPercentage(50);
    EXPECT_EQ(meta->GetPlayMessage(m_ctx, 0), 0x89000000u | 2u);
    m_ctx.m_bBound = true;
    EXPECT_EQ(meta->GetPlayMessage(m_ctx, 0), 0x89000000u | 1000000u);
    std::uint32_t timing = 0;
    meta->GetTimingValues(m_ctx, nullptr, &timing, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(timing, 4000000u);
}

TEST_F(TrackTest, ABoundDocumentWritesOneTimeSignatureATick)
{
    CMidiEvent* first = AddMeta(0, kMetaTimeSignature, {4, 2, 24, 8});
    CMidiEvent* second = AddMeta(0, kMetaTimeSignature, {3, 2, 24, 8});
    // Without replacement both stand at tick 0, the newer one first.
    ASSERT_EQ(Events().size(), 2u);
    CMidiEvent* earlier = Events()[0];
    CMidiEvent* later = Events()[1];
    EXPECT_EQ(earlier, second);
    EXPECT_EQ(later, first);
    EXPECT_EQ(WriteEvents(m_ctx, {earlier, later}).size(), 16u);
    EXPECT_EQ(earlier->IsStatus(m_ctx), 1);

    m_ctx.m_bBound = true;
    EXPECT_EQ(earlier->IsStatus(m_ctx), 0);
    EXPECT_EQ(later->IsStatus(m_ctx), 1);
    EXPECT_EQ(WriteEvents(m_ctx, {earlier, later}),
              (std::vector<std::uint8_t>{0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8}));
}

TEST_F(TrackTest, SlotsAddressTracksAndExtraTracks)
{
    CMidiSequence& sequence = m_ctx.GetSequence();
    CMidiTrack* third = sequence.InsertTrack(2);
    EXPECT_EQ(third->GetNumber(), 2);
    EXPECT_EQ(third->GetOrdinal(), 1);
    EXPECT_EQ(sequence.GetTrackBySlot(1), nullptr);
    EXPECT_EQ(sequence.GetTrackCount(), 2);
    EXPECT_EQ(sequence.InsertTrack(127)->GetNumber(), 3);
    EXPECT_THROW(sequence.GetTrackBySlot(9), std::out_of_range);
    EXPECT_EQ(sequence.GetTrackBySlot(127), nullptr);
    EXPECT_THROW(sequence.GetTrackBySlot(0xFE), std::out_of_range);
    CMidiTrack* extra = sequence.InsertExtraTrack(1);
    EXPECT_EQ(sequence.GetTrackBySlot(0xFE), extra);
    EXPECT_EQ(sequence.GetTrackBySlot(0xFF), nullptr);

    // Events in an extra track know it by their slot.
    CMidiEvent* name = AddMeta(0, kMetaTrackName, {'x'}, extra);
    EXPECT_EQ(name->GetTrackSlot(), 0xFE);
    EXPECT_EQ(name->GetTrack(m_ctx), extra);
}

TEST(EventRead, TheRunningTimeStopsBelowNoTime)
{
    CMemoryByteStream stream(
        {0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0xF8, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0xF8});
    CMidiFile file(stream);
    ReadOneEvent(file);
    const std::unique_ptr<CMidiEvent> second = ReadOneEvent(file);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAbsoluteTime(), INT_MAX - 1);
}

} // namespace
