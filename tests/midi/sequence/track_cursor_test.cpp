// The multi-track cursor: time order over tracks, channel filters, the range
// end, and the playing order through repeats, endings and jumps.

#include "midi/sequence/channel_events.h"
#include "midi/sequence/measure_table.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/track_cursor.h"

#include <climits>
#include <gtest/gtest.h>

namespace
{

// One control change (value = the measure's number from 1) at the start of
// each of `measures` measures of 384 ticks, in track 1; track 0 holds the
// meter.
class RepeatOrderTest : public ::testing::Test
{
protected:
    // Has to run before Row or Play. For 4 measures the marks lie at ticks 0, 384, 768 and 1152
    // with the values 1 to 4, and the song ends at 1536.
    void MakeMeasures(int measures)
    {
        CMidiSequence& song = m_ctx.GetSequence();
        song.CreateTrack(m_ctx, true, 0, false, false);
        song.CreateTrack(m_ctx, true, 1, false, false);
        for (int m = 0; m < measures; ++m) {
            CControlEvent mark(0, 20, m + 1);
            mark.SetTimeOffset(384 * m);
            mark.InsertInTrack(m_ctx, *song.GetTrackBySlot(1), false, false, 0, 0, false, false);
        }
        m_ctx.SetSongLength(384 * measures, false, false, nullptr);
        // The fit works from the song length, so that is set first.
        ASSERT_TRUE(m_ctx.FitMeasuresToSongLength());
    }
    // The row is dereferenced unchecked. An index equal to the number of measures is in use too:
    // the jump tests set the row after the last measure.
    CMeasureRow& Row(int i) { return *m_ctx.GetMeasureTable().GetRow(i); }

    // The measures in playing order, and the jump shifts on the way.
    std::vector<int> Play(bool follow, std::vector<std::int32_t>* shifts = nullptr)
    {
        std::vector<int> order;
        // Slot 1 is the first and the last track, and mask 1 admits channel 0 alone, so the cast
        // of each event below holds.
        CTrackCursorSet cursor(m_ctx, 1, 1, 1, 0, 0, INT_MAX, 0, 0, follow);
        // The guard ends a walk that would loop for good, so a wrong repeat fails the comparison
        // instead of hanging the test.
        for (int guard = 0; guard < 100 && cursor.Step(); ++guard) {
            if (cursor.m_nJumpTime != INT_MAX) {
                if (shifts != nullptr)
                    shifts->push_back(cursor.m_nJumpShift);
                // INT_MAX means no jump. Resetting it here keeps one jump from being recorded
                // again on the next step.
                cursor.m_nJumpTime = INT_MAX;
            }
            // A step may bring no event; it then adds nothing to the order.
            if (CMidiEvent* event = cursor.GetCurrentNextEvent())
                order.push_back(static_cast<CControlEvent*>(event)->GetData2());
        }
        return order;
    }

    // GoogleTest builds a new fixture for each test, so row flags do not carry over.
    CMidiContext m_ctx;
};

TEST_F(RepeatOrderTest, ARepeatEndWithoutAStartRepeatsFromTheBeginning)
{
    MakeMeasures(4);
    Row(0).m_bRepeatFlags = kRepeatStart;
    // The count is the total number of passes, not the extra ones: 2 plays measures 1 and 2 twice.
    Row(0).m_bRepeatCount = 2;
    Row(1).m_bRepeatFlags = kRepeatEnd;
    std::vector<std::int32_t> shifts;
    EXPECT_EQ(Play(true, &shifts), (std::vector<int>{1, 2, 1, 2, 3, 4}));
    // Back by the length of measures 1 and 2.
    EXPECT_EQ(shifts, (std::vector<std::int32_t>{-768}));
}

TEST_F(RepeatOrderTest, EndingsPlayOnTheirPasses)
{
    MakeMeasures(5);
    Row(0).m_bRepeatFlags = kRepeatStart;
    Row(0).m_bRepeatCount = 2;
    Row(2).m_bRepeatFlags = kEndingStart | kEndingEnd | kRepeatEnd;
    // Bit 0 of the mask stands for the first pass, bit 1 for the second. Pass one plays 1, 2, 3
    // and goes back; pass two skips 3, takes 4 and runs on to 5.
    Row(2).m_dwPassMask = 0b01;
    Row(3).m_bRepeatFlags = kEndingStart | kEndingEnd;
    Row(3).m_dwPassMask = 0b10;
    EXPECT_EQ(Play(true), (std::vector<int>{1, 2, 3, 1, 2, 4, 5}));
}

// A jump is read from the measure playback is about to enter: on the row
// beyond the last measure it sends playback back to the start, once.
TEST_F(RepeatOrderTest, AJumpIsTakenOnce)
{
    MakeMeasures(4);
    Row(4).m_wJumpTarget = kJumpToStart;
    Row(4).m_wJumpCondition = 0;
    EXPECT_EQ(Play(true), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
}

TEST_F(RepeatOrderTest, AJumpToAMarkedMeasure)
{
    MakeMeasures(5);
    Row(1).m_bRepeatFlags = kJumpMark1;
    Row(4).m_wJumpTarget = kJumpToMark1;
    // The stop mark counts only once the jump is taken: measure 3 carries it and is passed the
    // first time, then ends playback after it has sounded again. Measure 5 holds the jump and is
    // never entered.
    Row(4).m_wStopFlags = kJumpMark2;
    Row(2).m_bRepeatFlags = kJumpMark2;
    // To the mark, then on until the measure whose flags stop playback.
    EXPECT_EQ(Play(true), (std::vector<int>{1, 2, 3, 4, 2, 3}));
}

TEST_F(RepeatOrderTest, WithoutFollowingRepeatsTheWalkIsLinear)
{
    MakeMeasures(4);
    Row(0).m_bRepeatFlags = kRepeatStart;
    Row(0).m_bRepeatCount = 2;
    Row(1).m_bRepeatFlags = kRepeatEnd;
    // The same repeat and jump as in the tests above, now without effect.
    Row(4).m_wJumpTarget = kJumpToStart;
    EXPECT_EQ(Play(false), (std::vector<int>{1, 2, 3, 4}));
}

class CursorTest : public ::testing::Test
{
protected:
    CursorTest()
    {
        m_ctx.GetSequence().CreateTrack(m_ctx, false, 0, false, false);
        m_ctx.GetSequence().CreateTrack(m_ctx, false, 1, false, false);
        // Set directly, with no measures fitted; it lies beyond the ticks used in these tests.
        m_ctx.m_nSongLength = 100000;
    }
    CMidiEvent* Add(int slot, std::int32_t tick, int channel, int value)
    {
        CControlEvent event(channel, 7, value);
        event.SetTimeOffset(tick);
        CMidiTrack& track = *m_ctx.GetSequence().GetTrackBySlot(slot);
        // The local event ends with this call, so the track's own one is looked up by its handle.
        // Tests compare these pointers with those from Walk.
        return track.EventAt(event.InsertInTrack(m_ctx, track, false, false, 0, 0, false, false));
    }
    std::vector<CMidiEvent*> Walk(std::uint32_t mask, std::int32_t rangeEnd = INT_MAX)
    {
        std::vector<CMidiEvent*> events;
        // Covers slots 0 and 1 without following repeats, so the loop needs no guard.
        CTrackCursorSet cursor(m_ctx, 0, 1, mask, 0, 0, rangeEnd, 0, 0, false);
        while (cursor.Step()) {
            if (CMidiEvent* event = cursor.GetCurrentNextEvent())
                events.push_back(event);
        }
        return events;
    }

    CMidiContext m_ctx;
};

TEST_F(CursorTest, EqualTimesGoToTheLowerTrack)
{
    CMidiEvent* a0 = Add(0, 0, 0, 1);
    CMidiEvent* a100 = Add(0, 100, 0, 2);
    CMidiEvent* b50 = Add(1, 50, 0, 3);
    CMidiEvent* b100 = Add(1, 100, 0, 4);
    EXPECT_EQ(Walk(kAllChannels), (std::vector<CMidiEvent*>{a0, b50, a100, b100}));
}

TEST_F(CursorTest, ChannelMasksChooseTheEvents)
{
    Add(0, 0, 0, 1);
    CMidiEvent* third = Add(0, 10, 3, 2);
    const std::uint8_t tempo[3] = {7, 0xA1, 0x20};
    CMetaEvent meta(kMetaTempo, 3, tempo);
    meta.SetTimeOffset(20);
    CMidiTrack& track = *m_ctx.GetSequence().GetTrackBySlot(1);
    CMidiEvent* metaEvent =
        track.EventAt(meta.InsertInTrack(m_ctx, track, false, false, 0, 0, false, false));
    EXPECT_EQ(Walk(1u << 3), (std::vector<CMidiEvent*>{third}));
    // Bit 16, just above the sixteen channel bits, selects events without a channel, such as this
    // tempo.
    EXPECT_EQ(Walk(1u << 16), (std::vector<CMidiEvent*>{metaEvent}));
}

TEST_F(CursorTest, AtTheRangeEndOnlyNoteOffsAreDelivered)
{
    CMidiTrack& track = *m_ctx.GetSequence().GetTrackBySlot(0);
    CVoiceNoteEvent first(true, 0);
    first.SetTimeOffset(0);
    // The length of 960 puts the note-off at tick 960, where the second note starts.
    first.InsertInTrack(m_ctx, track, true, false, 0, 960, false, false);
    CVoiceNoteEvent second(true, 0);
    second.SetPitch(62);
    second.SetTimeOffset(960);
    second.InsertInTrack(m_ctx, track, true, false, 0, 480, false, false);
    // The range ends on that shared tick: the first note is released, the second does not start,
    // and its note-off at 1440 is out of reach.
    const auto events = Walk(kAllChannels, 960);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0]->IsNoteOn());
    EXPECT_EQ(events[1]->GetAbsoluteTime(), 960);
    EXPECT_TRUE(events[1]->IsNoteOff());
}

} // namespace
