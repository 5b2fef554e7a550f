/*
 * Checks how the timer message router turns numbered messages into calls on the document's
 * handlers and into messages posted to the playback view. Each test dispatches messages by hand,
 * then compares two records: the handler calls, kept as strings in order, and what the view's
 * queue gives up when drained. A played event is looked up by a key of track and handle, shown in
 * the view if there is one, and followed by a refill. The fixture installs the handlers and makes
 * the song current before anything is dispatched.
 */
#include "app/app_seams.h"
#include "app/timer_messages.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "platform/settings_test_file.h"
#include "support/queued_message_target.h"

#include <functional>
#include <gtest/gtest.h>

namespace
{

// The MIDI document's handlers, recorded; the view is the test's queue.
class RecordingHandlers : public IMidiDocumentHandlers
{
public:
    void SetPlayPosition(CMidDoc&, std::int32_t position, std::int32_t status) override
    {
        m_aCalls.push_back("position " + std::to_string(position) + " " + std::to_string(status));
    }
    void OnTimerTakenEvent(CMidDoc&, int flag) override
    {
        // Logged before the callback runs, so whatever the callback dispatches appears after its
        // refill in the list.
        m_aCalls.push_back("refill " + std::to_string(flag));
        // Calling an empty std::function throws, and most tests set no callback.
        if (m_fnDuringRefill)
            m_fnDuringRefill();
    }
    void SetPlayTime(CMidDoc&, std::int32_t time) override
    {
        m_aCalls.push_back("time " + std::to_string(time));
    }
    void OnTempoMessage(CMidDoc&, std::uint32_t id, std::int32_t value) override
    {
        m_aCalls.push_back("tempo " + std::to_string(id) + " " + std::to_string(value));
    }
    void OnChannelValueMessage(CMidDoc&, std::uint32_t message, std::uint32_t key,
                               std::int32_t time) override
    {
        m_aCalls.push_back("value " + std::to_string(message) + " " + std::to_string(key) + " " +
                           std::to_string(time));
    }
    void SetMessageKey(CMidDoc&, std::uint32_t track) override
    {
        m_aCalls.push_back("key " + std::to_string(track));
    }
    platform::IMessageTarget* PlaybackView(CMidDoc&) override { return m_pView; }

    // One log for all handlers, so a comparison checks the order across them as well as the
    // arguments, which are written in decimal.
    std::vector<std::string> m_aCalls;
    platform::IMessageTarget* m_pView = nullptr;
    std::function<void()> m_fnDuringRefill;
};

// A song of two tracks, the second holding a measure of score part 0, page
// 2, system 1, staff 3 with a note, a linked event and a lyric hanging from
// it; the document is current.
class PlayedEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Seams.pMidiDocument = &m_Handlers;
        // Built only after the handlers are in m_Seams. Being declared before m_Doc, the scope is
        // also destroyed after it, so the seams stay installed while the document goes.
        m_pScope = std::make_unique<CAppSeamsScope>(m_Seams);
        m_Handlers.m_pView = &m_View;
        ASSERT_TRUE(m_Doc.NewSong(false));
        m_Doc.MakeCurrent();
        CMidiTrack* track = m_Doc.GetSequence().GetTrackBySlot(1);
        ASSERT_NE(track, nullptr);

        CVoiceEvent measure;
        // Part, page, system and staff, one byte each; the expected display position packs the
        // same four numbers.
        const std::uint8_t key[4] = {0, 2, 1, 3};
        measure.SetPositionKey(key);
        const std::uint16_t measureHandle = track->AdoptEvent(measure.CloneEvent(), false, 0);
        ASSERT_NE(measureHandle, 0);
        CMidiEvent* parent = track->EventAt(measureHandle);

        CVoiceNoteEvent note(true, 0);
        note.SetPitch(60);
        m_wNote = adopt(*track, note, parent, 120);
        CVoiceNoteEvent linked(true, 0);
        // Pitch 0 is what sets this event apart from the note above, built with the same
        // arguments: it is expected as kMsgLinkedOn, not kMsgNoteOn.
        linked.SetPitch(0);
        m_wLinked = adopt(*track, linked, parent, 140);
        const std::uint8_t syllable[] = {'l', 'a'};
        CMetaEvent lyric(kMetaLyric, sizeof syllable, syllable);
        m_wLyric = adopt(*track, lyric, parent, 160);
    }

    std::uint16_t adopt(CMidiTrack& track, const CMidiEvent& event, CMidiEvent* parent, int offset)
    {
        // The track is given a clone, so the caller's local event may go out of scope; the handle
        // then finds the adopted one.
        const std::uint16_t handle = track.AdoptEvent(event.CloneEvent(), false, 0);
        CMidiEvent* adopted = track.EventAt(handle);
        adopted->SetParent(m_Doc, parent, false, false);
        // The offset comes back as the first number of the posted message, so 120, 140 and 160
        // tell the three events apart.
        adopted->SetBar(offset);
        return handle;
    }

    static std::int32_t keyOf(int track, std::uint16_t handle)
    {
        // Track in the top byte, handle in the low 16 bits: track 1 with handle 5 gives
        // 0x01000005. The shift is unsigned because track 0x80 reaches the sign bit and must come
        // out as a negative key.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(track) << 24 | handle);
    }

    TempSettingsFile m_Settings;
    RecordingHandlers m_Handlers;
    AppSeams m_Seams;
    std::unique_ptr<CAppSeamsScope> m_pScope;
    CQueuedMessageTarget m_View;
    CMidDoc m_Doc;
    CTimerMessageRouter m_Router;
    std::uint16_t m_wNote = 0;
    std::uint16_t m_wLinked = 0;
    std::uint16_t m_wLyric = 0;
};

} // namespace

TEST_F(PlayedEvents, ANoteIsShownInTheScoreViewAndTheRingRefilled)
{
    int part = 0;
    int voice = 0;
    m_Doc.TrackToPartVoice(1, part, voice);
    // With part 0 this is 0x00020103, or 131331. The voice takes no part in it.
    const std::int32_t position = part << 24 | 2 << 16 | 1 << 8 | 3;

    struct Row {
        const char* name;
        std::uint16_t handle;
        std::uint32_t value;
        PostedMessage shown;
    };
    // The value sent with a lyric is its verse counted from 0; verse 1 sets bit 29 on top of the
    // position, giving 0x20020103.
    const Row rows[] = {
        {"a note", m_wNote, 0, {kMsgNoteOn, 120, position}},
        {"a notation-linked event", m_wLinked, 0, {kMsgLinkedOn, 140, position}},
        {"a lyric of the second verse", m_wLyric, 1,
         {kMsgLyricPlayed, 160, static_cast<std::int32_t>(static_cast<std::uint32_t>(position) | 1u << 29)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Handlers.m_aCalls.clear();
        EXPECT_EQ(m_Router.Dispatch(kMsgTakenEvent, row.value, keyOf(1, row.handle)), 1);
        EXPECT_EQ(m_View.Drain(), (std::vector<PostedMessage>{row.shown}));
        EXPECT_EQ(m_Handlers.m_aCalls, (std::vector<std::string>{"refill 0"}));
    }
    // The lyric came last, yet the remembered key lacks its verse bit.
    EXPECT_EQ(m_Doc.m_nLastDisplayKey, position);
    EXPECT_EQ(m_Doc.GetPendingDisplayMessages(), 3);

    // The end of the played events: the view draws what it queued.
    m_Router.Dispatch(kMsgTakenEvent, 0, -1);
    // Key -1 names no event; the flush carries the remembered position.
    EXPECT_EQ(m_View.Drain(), (std::vector<PostedMessage>{{kMsgFlushPlayed, 0, position}}));
}

TEST_F(PlayedEvents, ATrackBeyondTheSongIsIgnoredWithoutRefill)
{
    struct Row {
        const char* name;
        std::int32_t key;
        bool refilled;
    };
    // Slots 0 and 1 exist, so track 2 is the first one out of range. A bad track ends the handling
    // before the refill, while a valid track with nothing to show still refills.
    const Row rows[] = {
        {"track 2 of a song of 2", keyOf(2, m_wNote), false},
        {"track 126", keyOf(126, m_wNote), false},
        {"a negative track", keyOf(0x80, m_wNote), false},
        {"an event that is not there", keyOf(1, 999), true},
        {"an event the view does not show", keyOf(0, 1), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Handlers.m_aCalls.clear();
        EXPECT_EQ(m_Router.Dispatch(kMsgTakenEvent, 0, row.key), 1);
        EXPECT_TRUE(m_View.Drain().empty());
        EXPECT_EQ(m_Handlers.m_aCalls,
                  row.refilled ? std::vector<std::string>{"refill 0"} : std::vector<std::string>{});
    }
    // The next message is handled as usual.
    m_Handlers.m_aCalls.clear();
    // Proves that the early return for a bad track does not leave the router busy, which would
    // drop this message.
    m_Router.Dispatch(kMsgRingLow, 0, 0);
    EXPECT_EQ(m_Handlers.m_aCalls, (std::vector<std::string>{"refill 1"}));
}

TEST_F(PlayedEvents, AMessageDuringARefillIsDroppedAndTheOthersPassOn)
{
    // Neither 0 nor 1, so a callback that never ran cannot pass for a dropped message.
    int nested = -1;
    m_Handlers.m_fnDuringRefill = [&] {
        m_Handlers.m_fnDuringRefill = nullptr;
        nested = m_Router.Dispatch(kMsgTakenEvent, 0, keyOf(1, m_wNote));
        // Messages outside the guarded three still reach the document.
        m_Router.Dispatch(kMsgPlayTime, 0, 480);
    };
    EXPECT_EQ(m_Router.Dispatch(kMsgRingLow, 0, 0), 1);
    // A dropped message returns 0 where a handled one returns 1.
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(m_View.Drain().empty());
    EXPECT_EQ(m_Handlers.m_aCalls, (std::vector<std::string>{"refill 1", "time 480"}));
    EXPECT_FALSE(m_Router.IsBusy());

    m_Handlers.m_aCalls.clear();
    m_Router.Dispatch(kMsgPlayPosition, 960, 1);
    m_Router.Dispatch(kMsgPeriod, 0, 0);
    m_Router.Dispatch(kMsgTempo, 0x100, 500000);
    m_Router.Dispatch(kMsgVolumeValue, 0x00105064, 720);
    m_Router.Dispatch(kMsgSelectTrack, 4095, 0);
    // Five messages leave four entries, as kMsgPeriod calls no recorded handler. The volume key
    // passes through whole: 0x00105064 is 1069156.
    EXPECT_EQ(m_Handlers.m_aCalls,
              (std::vector<std::string>{"position 960 1", "tempo 256 500000",
                                        "value 1293 1069156 720", "key 4095"}));
}

TEST_F(PlayedEvents, WithoutAViewOnlyTheRingIsRefilled)
{
    m_Handlers.m_pView = nullptr;
    m_Router.Dispatch(kMsgTakenEvent, 0, keyOf(1, m_wNote));
    EXPECT_EQ(m_Handlers.m_aCalls, (std::vector<std::string>{"refill 0"}));
    // The count rises only for messages really posted; the three shown events of the first test
    // bring it to 3.
    EXPECT_EQ(m_Doc.GetPendingDisplayMessages(), 0);
}
