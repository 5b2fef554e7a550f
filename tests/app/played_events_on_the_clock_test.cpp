// A song played by the timer library on the virtual clock, its messages
// handed to the MIDI document by the frame's router as the main frame does,
// into a score view that records what is posted to it: every note sounds at
// its tick, the view is told of every start and end in playing order, and
// a burst the view cannot keep up with stops at 40 pending messages and one
// flush, and comes back once they are acknowledged.

#include "app/app_seams.h"
#include "app/timer_messages.h"
#include "midi/playback/mid_doc.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"
#include "platform/settings_test_file.h"
#include "platform/timer_fixture.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace played_on_clock
{
namespace
{

constexpr std::int64_t kMs = 1'000'000;
// The song's note track.
constexpr int kTrack = 1;
// The staff the measure lies in: score part 0, page 2, system 1, staff 3.
constexpr std::uint8_t kStaffKey[4] = {0, 2, 1, 3};

// The document's handlers as the program's: a handled played event frees
// the library's taken arm again. A ring running low is refilled by the test
// (`Feed`), which then frees the arm.
class RearmingHandlers : public IMidiDocumentHandlers
{
public:
    void OnTimerTakenEvent(CMidDoc& /*doc*/, int flag) override
    {
        if (flag != 0)
            return;
        ++m_nTaken;
        m_pLibrary->SetPending_WM_TAKENEVENT(m_nRing, 0);
    }
    platform::IMessageTarget* PlaybackView(CMidDoc& /*doc*/) override { return m_pView; }

    platform::CTimerLibrary* m_pLibrary = nullptr;
    std::uint32_t m_nRing = 0;
    platform::IMessageTarget* m_pView = nullptr;
    int m_nTaken = 0;
};

// One note of the song: its events in the track and the record offset the
// view is told.
struct SongNote {
    std::uint16_t wOn;
    std::uint16_t wOff;
    std::uint32_t nOffset;
};

class PlayedOnTheClock : public TimerFixture
{
protected:
    void SetUp() override
    {
        m_Seams.pMidiDocument = &m_Handlers;
        m_pScope = std::make_unique<CAppSeamsScope>(m_Seams);
        m_Handlers.m_pLibrary = &Library();
        m_Handlers.m_pView = &m_View;
        ASSERT_TRUE(m_Doc.NewSong(false));
        m_Doc.MakeCurrent();
        // Bound to a score with this view, the document tells the view to
        // draw what it queued when it stops its messages.
        m_Doc.Bind(m_Score.header, m_Score.context, nullptr);
        m_Doc.SetScoreView(&m_View);
        CMidiTrack* track = m_Doc.GetSequence().GetTrackBySlot(kTrack);
        ASSERT_NE(track, nullptr);
        CVoiceEvent measure;
        measure.SetPositionKey(kStaffKey);
        m_pMeasure = track->EventAt(track->AdoptEvent(measure.CloneEvent(), false, 0));
        ASSERT_NE(m_pMeasure, nullptr);
        int part = 0;
        int voice = 0;
        m_Doc.TrackToPartVoice(kTrack, part, voice);
        m_nPosition = part << 24 | kStaffKey[1] << 16 | kStaffKey[2] << 8 | kStaffKey[3];

        // A tick of 1 ms.
        Library().MidiMessage(0x87000000u | 1000u << 8, 0);
        m_nRing = NewRing();
        m_Handlers.m_nRing = m_nRing;
    }
    void TearDown() override
    {
        Library().StopTimer();
        Library().FreeCircularBuffer(m_nRing);
        m_Doc.Unbind();
    }

    // Note n (the next one) of the song: a note-on and its note-off,
    // partners as the conversion makes them, hanging from the measure at
    // record offset 100 + 12 n.
    SongNote AddNote(int n)
    {
        CMidiTrack& track = *m_Doc.GetSequence().GetTrackBySlot(kTrack);
        const auto offset = static_cast<std::uint32_t>(100 + 12 * n);
        auto adopt = [&](bool on) {
            CVoiceNoteEvent event(on, 0);
            event.SetPitch(static_cast<std::uint8_t>(Pitch(n)));
            const std::uint16_t handle = track.AdoptEvent(event.CloneEvent(), false, 0);
            track.EventAt(handle)->SetBar(static_cast<int>(offset));
            return handle;
        };
        const SongNote note{adopt(true), adopt(false), offset};
        CMidiEvent* on = track.EventAt(note.wOn);
        CMidiEvent* off = track.EventAt(note.wOff);
        on->SetPartner(off);
        off->SetPartner(on);
        // The note-on takes its note-off along.
        on->SetParent(m_Doc, m_pMeasure, false, false);
        m_aNotes.push_back(note);
        return note;
    }
    static std::int32_t KeyOf(std::uint16_t handle) { return kTrack << 24 | handle; }
    static int Pitch(int n) { return 40 + n % 48; }

    // A refill of the ring: the arm a ring running low held is free again.
    void Feed(int first, int count)
    {
        for (int n = first; n < first + count; ++n)
            Put(m_nRing, n + 1, NoteOn(0, 0, Pitch(n)), KeyOf(m_aNotes[n].wOn));
        Library().SetPending_WM_TAKENEVENT(m_nRing, 0);
    }
    // The frame's loop: every message the library posted goes to the
    // router, until the library, parked, has nothing more to say.
    void Pump()
    {
        for (;;) {
            Settle();
            const std::vector<PostedMessage> posted = Posted();
            if (posted.empty())
                return;
            for (const PostedMessage& message : posted)
                m_Router.Dispatch(message.nMessage, message.wParam, message.lParam);
        }
    }
    // The times after `start` the note-ons left port 0, with their pitches.
    std::vector<std::pair<int, std::int64_t>> NoteOnTimes(std::int64_t start)
    {
        std::vector<std::pair<int, std::int64_t>> times;
        for (const RecordedMidiMessage& sent : Output(0).Messages()) {
            if ((sent.dwMessage & 0xF0) == 0x90)
                times.emplace_back(static_cast<int>(sent.dwMessage >> 8 & 0x7F), sent.nTime - start);
        }
        return times;
    }

    TempSettingsFile m_Settings;
    RearmingHandlers m_Handlers;
    AppSeams m_Seams;
    std::unique_ptr<CAppSeamsScope> m_pScope;
    TestScore m_Score;
    CQueuedMessageTarget m_View;
    CMidDoc m_Doc;
    CTimerMessageRouter m_Router;
    std::vector<SongNote> m_aNotes;
    CMidiEvent* m_pMeasure = nullptr;
    std::int32_t m_nPosition = 0;
    std::uint32_t m_nRing = 0;
};

} // namespace

// Legato: each note ends at the tick the next one starts, the end played
// first. Both events of a tick reach the view, in the song's order, and each
// note sounds at its own tick.
TEST_F(PlayedOnTheClock, EveryStartAndEndOfALegatoLineReachesTheViewInOrder)
{
    constexpr int kNotes = 8;
    constexpr int kStep = 10; // ticks between note starts
    std::vector<PostedMessage> expected;
    std::vector<std::pair<int, std::int64_t>> expectedTimes;
    for (int n = 0; n < kNotes; ++n)
        AddNote(n);
    const std::vector<SongNote>& notes = m_aNotes;
    for (int n = 0; n < kNotes; ++n) {
        const int tick = kStep * (n + 1);
        if (n > 0) {
            Put(m_nRing, tick, NoteOff(0, 0, Pitch(n - 1)), KeyOf(notes[n - 1].wOff));
            expected.push_back({kMsgNoteOff, notes[n - 1].nOffset, m_nPosition});
        }
        Put(m_nRing, tick, NoteOn(0, 0, Pitch(n)), KeyOf(notes[n].wOn));
        expected.push_back({kMsgNoteOn, notes[n].nOffset, m_nPosition});
        expectedTimes.emplace_back(Pitch(n), tick * kMs);
    }
    const std::int64_t start = m_pClock->Now();
    Start(m_nRing);
    Pump();

    EXPECT_EQ(m_View.Drain(), expected) << "none lost, none reordered";
    EXPECT_EQ(m_Handlers.m_nTaken, 2 * kNotes - 1);
    EXPECT_EQ(NoteOnTimes(start), expectedTimes);
    EXPECT_EQ(m_Doc.GetPendingDisplayMessages(), 2 * kNotes - 1);
    EXPECT_TRUE(m_Doc.AreDisplayMessagesOn());
}

// 100 notes a tick apart while the view paints nothing: every one sounds at
// its tick and is handled by the document, the view is told of the first 40
// and then once to draw what it queued; acknowledged, they come back.
TEST_F(PlayedOnTheClock, OneHundredRapidNotesStopAtFortyPendingAndOneFlush)
{
    constexpr int kNotes = 100;
    // The frame keeps up with the library: the ring gets the song in
    // batches it plays between two turns of the frame's loop.
    constexpr int kBatch = 10;
    for (int n = 0; n < kNotes + 1; ++n)
        AddNote(n);
    const std::vector<SongNote>& notes = m_aNotes;
    const std::int64_t start = m_pClock->Now();
    Start(m_nRing);
    Pump();
    std::vector<std::pair<int, std::int64_t>> expectedTimes;
    for (int first = 0; first < kNotes; first += kBatch) {
        Feed(first, kBatch);
        for (int n = first; n < first + kBatch; ++n)
            expectedTimes.emplace_back(Pitch(n), (n + 1) * kMs);
        Pump();
    }
    EXPECT_EQ(NoteOnTimes(start), expectedTimes) << "every note sounds at its tick";
    EXPECT_EQ(m_Handlers.m_nTaken, kNotes) << "every played event reaches the document";

    std::vector<PostedMessage> expected;
    for (int n = 0; n < 40; ++n)
        expected.push_back({kMsgNoteOn, notes[n].nOffset, m_nPosition});
    expected.push_back({kMsgFlushPlayed, 0, m_nPosition});
    const std::vector<PostedMessage> shown = m_View.Drain();
    EXPECT_EQ(shown, expected) << "the first 40 in order, then one flush";
    EXPECT_EQ(m_Doc.GetPendingDisplayMessages(), 40);
    EXPECT_FALSE(m_Doc.AreDisplayMessagesOn());

    // The view acknowledges each message it got, the flush too.
    for (const PostedMessage& message : shown)
        m_Doc.OnDisplayMessageAck(message.nMessage);
    EXPECT_EQ(m_Doc.GetPendingDisplayMessages(), 0);
    EXPECT_TRUE(m_Doc.AreDisplayMessagesOn());
    Feed(kNotes, 1);
    Pump();
    EXPECT_EQ(m_View.Drain(), (std::vector<PostedMessage>{{kMsgNoteOn, notes[kNotes].nOffset,
                                                           m_nPosition}}))
        << "the next note is shown again";
}

} // namespace played_on_clock
