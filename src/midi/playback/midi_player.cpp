/*
 * Plays a document's song by walking a track cursor over its events and putting them as timed
 * records into a ring that the timer library's clock plays from. Start makes cursor and ring,
 * fills the ring once and then runs the clock or only places it; later calls of Feed refill it.
 * Pause keeps cursor and ring for Resume, Stop frees them, and Relocate is a Stop followed by a
 * Start elsewhere. Records that find the ring full wait in m_aWaiting, which goes first at the
 * next feed, so their order holds.
 */
#include "midi/playback/midi_player.h"

#include "midi/playback/mid_doc.h"
#include "midi/playback/playback_codes.h"
#include "midi/playback/player_clock.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/track_cursor.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "platform/timer_library.h"

#include <algorithm>

using platform::RingRecord;

namespace
{

// The cursor walks every track and every event kind, following repeats.
constexpr int kLastTrack = 0x7FFF;
constexpr std::uint32_t kEveryEvent = 0x3FFFF;
// The time base the library returns to when nothing plays.
constexpr std::uint16_t kIdleTimeBase = 192;
// The time base of a tone ring: its ticks are milliseconds.
constexpr std::uint16_t kToneTimeBase = 1000;
// Records of a jump of the measure order: the position, the mark before the
// tempo, the tempo.
constexpr std::uint32_t kPositionRecord = 0x96000000;
constexpr std::uint32_t kJumpMark = 0x89000001;
constexpr std::uint32_t kTempoRecord = 0x89000000;
using playback::kControlStopped;
using playback::kControlTransport;
// Lyric events carry the verse of their pass.
constexpr int kMetaLyric = 5;

std::int32_t eventKey(const CMidiEvent& event, int flag)
{
    // The track number fills the top byte and the handle lies below it: track 2 with handle 0x15
    // gives 0x02000015. Records without an event carry -1 instead.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(event.GetTrackNumber()) << 24 |
                                     event.GetHandle(flag));
}

} // namespace

CMidiPlayer::CMidiPlayer(CMidDoc& doc, platform::CTimerLibrary* timer,
                         platform::IMessageTarget* window)
    : m_Doc(doc), m_pTimer(timer), m_pWindow(window)
{
}

CMidiPlayer::~CMidiPlayer()
{
    FreeRingAndCursor();
}

void CMidiPlayer::FreeRingAndCursor()
{
    // The clock is stopped before the ring is freed, since a running clock would go on reading it.
    if (m_hRing != 0 && m_pTimer != nullptr) {
        m_pTimer->StopTimer();
        m_pTimer->FreeCircularBuffer(m_hRing);
    }
    m_hRing = 0;
    m_pCursor.reset();
    m_aWaiting.clear();
}

// ---- Starting -------------------------------------------------------------------

std::int32_t CMidiPlayer::StartPosition() const
{
    if (m_Doc.m_nPlayPosition != INT_MAX)
        return m_Doc.m_nPlayPosition;
    return m_Doc.m_nPlayRangeStart != INT_MAX ? m_Doc.m_nPlayRangeStart : 0;
}

CMidiPlayer::MeasureAt CMidiPlayer::FindMeasureAt(std::int32_t tick) const
{
    const CMeasureTable& table = m_Doc.GetMeasureTable();
    const int index = table.FindMeasure(tick, 0);
    if (index < 0) {
        // No measure holds the tick: the clock starts at the tick, with the
        // song's current meter over a whole note.
        return {tick, m_Doc.m_wWholeNoteTicks, m_Doc.m_bNumerator, m_Doc.m_bDenominatorPower};
    }
    const CMeasureRow& row = table.GetMeasure(index);
    return {row.m_nStart, row.m_nLength, row.m_bNumerator, row.DenominatorPower()};
}

void CMidiPlayer::UpdateTiming(std::int32_t tick)
{
    // Needs m_pSequence, which Start sets before it calls this; Resume relies on the one left from
    // that Start.
    m_pSequence->UpdateTimingAt(m_Doc, tick, 0, 0, 0);
    m_Doc.SetTimerTimeBase(m_Doc.m_wTimeBase);
}

CMidiPlayer::ClockTimes CMidiPlayer::TimesOf(const MeasureAt& measure) const
{
    const PlayerClockTimes times =
        ComputePlayerClockTimes(m_Doc.m_wTimeBase, m_nPeriodTicks, measure.nLength,
                                measure.nNumerator, measure.nDenominatorPower);
    return {times.nPeriodMs, times.nBarMs, times.nBeatMs, times.nClockMs};
}

bool CMidiPlayer::Start(CMidiSequence& sequence, std::int32_t kept, std::int32_t periodTicks,
                        bool prepare)
{
    if (m_pTimer == nullptr)
        return false;
    m_pTimer->MidiMessage(kBeforeStart, 0);
    m_Doc.m_nLastDisplayKey = 0;
    m_pSequence = &sequence;
    m_nKeptParameter = kept;
    m_nPeriodTicks = periodTicks;
    m_wFlags = 0;

    const std::int32_t position = StartPosition();
    // The clock gets the start of the measure along with its lengths, not just the position. A
    // position of 500 in a measure that starts at 384 passes 384 to the library.
    const MeasureAt measure = FindMeasureAt(position);
    UpdateTiming(position);
    m_Doc.SendChannelSetup(position, false, true);

    const std::int32_t rangeStart = m_Doc.m_nPlayRangeStart != INT_MAX ? m_Doc.m_nPlayRangeStart : 0;
    m_pCursor = std::make_unique<CTrackCursorSet>(m_Doc, 0, kLastTrack, kEveryEvent, position,
                                                  rangeStart, m_Doc.m_nPlayRangeEnd, 0, 0, true);
    m_nJumpOffset = 0;
    m_bAtEnd = false;
    m_aWaiting.clear();
    // A ring that cannot be made leaves nothing to play into.
    m_hRing = m_pTimer->AllocCircularBuffer(platform::CTimerRing::kPlayerCapacity);
    // EndStart goes through Stop, which also frees the cursor made above and unsets the play
    // position.
    if (m_hRing == 0)
        return EndStart();
    // Taken before the first Feed, which would otherwise see a change of direction and try to
    // realign the cursor.
    m_nLastDirection = m_pTimer->CBufGetDir(m_hRing);
    // This goes in before Feed so that it is the first record of the ring. A prepared player gets
    // none.
    if (!prepare)
        Put({position, kStartRecord, kStartRecord, -1, -1});
    // The ring is filled before the clock runs, so that the first events are there when it begins.
    const int more = Feed();
    // The start record alone plays nothing.
    RingRecord last;
    // Feed answers 1 while the ring holds anything, even just the start record. Only the last
    // record put, together with the cursor's end, shows that no event followed.
    const bool onlyStart = m_pTimer->GetLastPutEvent(m_hRing, &last) != 0 &&
                           last.dwForward == kStartRecord && m_bAtEnd;
    if (more == 0 || onlyStart)
        return EndStart();

    const ClockTimes times = TimesOf(measure);
    const std::uint32_t mask = m_Doc.m_dwOutputMask;
    if (prepare) {
        // The clock is placed but not run, and no output is opened yet; Resume does both. Marking
        // the player paused is what tells this state from playing.
        m_pTimer->SetTimerData(times.nPeriod, times.nBar, times.nBeat, times.nClock, measure.nStart,
                               m_pWindow, m_hRing, m_wFlags, mask);
        m_pTimer->GoToTime(position, m_pWindow, m_hRing, 1);
        m_bPaused = true;
    } else {
        if (!EnableSound())
            return EndStart();
        m_pTimer->StartTimer(times.nPeriod, times.nBar, times.nBeat, times.nClock, measure.nStart,
                             m_pWindow, m_hRing, m_wFlags, mask);
        m_bPaused = false;
    }
    NotifyState();
    return true;
}

bool CMidiPlayer::EndStart()
{
    Stop(true);
    NotifyState();
    return false;
}

// One open port is enough for true, and a mask of 0 gives false. Mask 0x5 looks at ports 0 and 2
// only; with report set, each of them that stays closed and has a name is shown, even when the
// other one opened.
bool CMidiPlayer::EnableSound(bool report)
{
    const std::uint32_t mask = m_Doc.m_dwOutputMask;
    m_pTimer->EnableSound(mask);
    bool any = false;
    for (int port = 0; port < platform::kTimerPorts; ++port) {
        if (!((mask >> port) & 1))
            continue;
        if (m_pTimer->IsPortOpen(port)) {
            any = true;
            continue;
        }
        const std::string name = m_pTimer->OutputPortName(port);
        if (name.empty() || !report)
            continue;
        platform::Message message;
        message.textId = kIdsOutputCannotOpen;
        message.icon = platform::MsgIcon::Error;
        message.args = {name, m_pTimer->OutputPortError(port)};
        platform::ShowMessage(message);
    }
    return any;
}

void CMidiPlayer::Resume()
{
    if (m_pCursor == nullptr || m_hRing == 0 || m_pTimer == nullptr)
        return;
    // Feeding comes before the clock starts, and 0 here means that the ring is empty and the song
    // has no more events, so resuming turns into a stop.
    if (Feed() == 0) {
        Stop(true);
        return;
    }
    m_pTimer->MidiMessage(kBeforeStart, 0);
    // Position, measure and clock times are worked out again here, as Start does not keep them.
    const std::int32_t position = StartPosition();
    const MeasureAt measure = FindMeasureAt(position);
    UpdateTiming(position);
    // The period is raised to 1 ms here too: a clock of 0 ms would not step.
    const ClockTimes times = TimesOf(measure);
    if (!EnableSound()) {
        Stop(true);
        return;
    }
    m_pTimer->StartTimer(times.nPeriod, times.nBar, times.nBeat, times.nClock, measure.nStart,
                         m_pWindow, m_hRing, m_wFlags, m_Doc.m_dwOutputMask);
    m_bPaused = false;
    NotifyState();
}

void CMidiPlayer::Pause()
{
    if (m_pTimer != nullptr) {
        m_pTimer->StopTimer();
        m_pTimer->DisableSound();
    }
    m_bPaused = true;
    NotifyState();
    PostDrawQueued();
}

// The clock stops first, then the ring goes. The sequence, the kept parameter and the period are
// left as they are, because Relocate starts again with them.
void CMidiPlayer::Stop(bool notify)
{
    if (m_pTimer != nullptr) {
        m_pTimer->StopTimer();
        m_pTimer->DisableSound();
    }
    m_bToneMode = false;
    FreeRingAndCursor();
    m_nStartOffset = 0;
    m_bPaused = false;
    m_Doc.m_nPlayPosition = INT_MAX;
    m_Doc.SetTimerTimeBase(kIdleTimeBase);
    if (notify)
        NotifyStopped();
    PostDrawQueued();
}

void CMidiPlayer::Relocate(std::int32_t tick)
{
    // Both ends of the range are allowed targets, and an end that is INT_MAX sets no limit. A tick
    // outside leaves the player as it was.
    if ((m_Doc.m_nPlayRangeStart != INT_MAX && tick < m_Doc.m_nPlayRangeStart) ||
        (m_Doc.m_nPlayRangeEnd != INT_MAX && tick > m_Doc.m_nPlayRangeEnd))
        return;
    // Read before Stop, which clears it; the new start then prepares instead of playing.
    const bool paused = m_bPaused;
    // The controls are not told of a stop, as playing starts again at once. The new position is
    // set only afterwards, because Stop resets it to INT_MAX.
    Stop(false);
    m_Doc.m_nPlayPosition = tick;
    // A player that was never started has no sequence yet and takes the document's own.
    Start(m_pSequence != nullptr ? *m_pSequence : m_Doc.GetSequence(), m_nKeptParameter,
          m_nPeriodTicks, paused);
}

// Makes no cursor, so a tone does not by itself count as playing and Feed has nothing to add. The
// caller's ring becomes m_hRing and belongs to the player from then on: the next Stop, or the
// destructor, frees it.
void CMidiPlayer::PlayToneRing(CMidiSequence& sequence, std::uint32_t ring, std::int32_t kept,
                               std::int32_t periodTicks)
{
    if (m_pTimer == nullptr)
        return;
    m_pTimer->MidiMessage(kBeforeStart, 0);
    m_Doc.m_nLastDisplayKey = 0;
    m_pSequence = &sequence;
    m_nKeptParameter = kept;
    m_nPeriodTicks = periodTicks;
    m_wFlags = 0;
    m_nStartOffset = 0;
    sequence.UpdateTimingAt(m_Doc, 0, 0, 0, 0);
    m_Doc.SetTimerTimeBase(kToneTimeBase);
    m_hRing = ring;
    m_nLastDirection = m_pTimer->CBufGetDir(ring);
    Put({0, kStartRecord, kStartRecord, -1, -1});
    if (!EnableSound(false))
        return;
    const PlayerClockTimes times =
        ComputePlayerClockTimes(kToneTimeBase, periodTicks, 0, 1, 2);
    // The tone has no meter: bar, beat and clock never come.
    constexpr std::int32_t kNoMeter = 0x0FFFFFFF;
    m_pTimer->StartTimer(times.nPeriodMs, kNoMeter, kNoMeter, kNoMeter, 0, m_pWindow, ring, m_wFlags,
                         m_Doc.m_dwOutputMask);
    m_bPaused = false;
}

// ---- Feeding the ring -------------------------------------------------------------

bool CMidiPlayer::Put(const RingRecord& record)
{
    // The ring is tried only when nothing waits. Otherwise a new record could slip into space that
    // has just come free and overtake older ones.
    if (m_aWaiting.empty() && m_pTimer->PutEvent(m_hRing, &record) != 0)
        return true;
    m_aWaiting.push_back(record);
    return false;
}

bool CMidiPlayer::PutWaiting()
{
    while (!m_aWaiting.empty()) {
        // A record leaves the queue only once the ring has taken it, so a full ring loses nothing
        // and the next call tries the same one.
        if (m_pTimer->PutEvent(m_hRing, &m_aWaiting.front()) == 0)
            return false;
        m_aWaiting.pop_front();
    }
    return true;
}

void CMidiPlayer::PutJump(std::int32_t jumpTick)
{
    std::uint32_t tempo = 0;
    // The tempo in force at the target is sent along, since the jump passes over the tempo events
    // between; 0 means none was found.
    m_pSequence->GetTempoAt(m_Doc, tempo, jumpTick);
    if (tempo == 0)
        tempo = CMidiContext::kDefaultTempo;
    // The record's time is on the continuous clock, while its message holds the song tick, cut to
    // 24 bits. A jump to tick 0 with a jump offset of 1536 and no start offset is due at 1536 and
    // carries 0x96000000.
    const std::int32_t at = jumpTick + m_nJumpOffset + m_nStartOffset;
    const auto jump = static_cast<std::uint32_t>(jumpTick) & 0xFFFFFF;
    Put({at, kPositionRecord | jump, kPositionRecord | jump, -1, -1});
    Put({at, kJumpMark, kJumpMark, -1, -1});
    Put({at, kTempoRecord | (tempo & 0xFFFFFF), kTempoRecord | (tempo & 0xFFFFFF), -1, -1});
}

bool CMidiPlayer::EventWaiting(int direction) const
{
    return (direction > 0 ? m_pCursor->GetCurrentNextEvent() : m_pCursor->GetCurrentPrevEvent()) !=
           nullptr;
}

// After a turn the cursor stands beyond the record put last. It walks in the new direction to the
// event with that record's key and one step past it, so that this event is not put twice. The
// forward key is compared in both directions, as each record holds it. Without a match the walk
// ends where the cursor can go no further.
void CMidiPlayer::Realign(int direction)
{
    RingRecord last;
    if (m_pTimer->GetLastPutEvent(m_hRing, &last) == 0)
        return;
    const auto step = [&] { return direction > 0 ? m_pCursor->Step() : m_pCursor->StepBackward(); };
    for (;;) {
        const CMidiEvent* event =
            direction > 0 ? m_pCursor->GetCurrentNextEvent() : m_pCursor->GetCurrentPrevEvent();
        if (event == nullptr)
            break;
        if (eventKey(*event, 1) == last.nForwardKey) {
            step();
            break;
        }
        if (!step())
            break;
    }
    // The end reached in the old direction says nothing about the new one.
    m_bAtEnd = false;
    m_nLastDirection = m_pTimer->CBufGetDir(m_hRing);
}

int CMidiPlayer::Feed()
{
    if (m_hRing == 0 || m_pTimer == nullptr || m_pCursor == nullptr)
        return 0;
    const int direction = m_pTimer->CBufGetDir(m_hRing);
    if (direction != m_nLastDirection)
        Realign(direction);
    const bool forward = direction > 0;

    // A jump puts three records before its event's.
    constexpr int kJumpRecords = 3;
    int put = 0;
    if (PutWaiting()) {
        // Steps are limited as well as records, so a long run of events that give no message
        // cannot hold up one call.
        for (int steps = 0; steps < kFeedRecords && !m_bAtEnd && put < kFeedRecords &&
                            m_pTimer->IsBufFull(m_hRing) == 0;
             ++steps) {
            // The jump time is cleared only when there is room for all four records. With 97 put,
            // 97 + 4 exceeds 100 and the jump waits for the next feed; with 96 it still fits.
            if (forward && m_pCursor->m_nJumpTime != INT_MAX) {
                // The jump and its event go into one feed.
                if (put + kJumpRecords + 1 > kFeedRecords)
                    break;
                const std::int32_t jumpTick = m_pCursor->m_nJumpTime;
                m_pCursor->m_nJumpTime = INT_MAX;
                // The measures played again come later on the clock.
                m_nJumpOffset -= m_pCursor->m_nJumpShift;
                PutJump(jumpTick);
                put += 3;
            }
            if (const CMidiEvent* event =
                    forward ? m_pCursor->GetCurrentNextEvent() : m_pCursor->GetCurrentPrevEvent()) {
                const std::int32_t tick = event->GetAbsoluteTime() +
                                          (forward ? m_pCursor->GetForwardShift() : 0) +
                                          m_nJumpOffset + m_nStartOffset;
                std::uint32_t forwardMessage = event->GetPlayMessage(m_Doc, 1);
                std::uint32_t backwardMessage = event->GetPlayMessage(m_Doc, -1);
                // The ring can run either way, so a record needs a message for both directions; an
                // event that lacks one is passed over.
                if (forwardMessage != 0 && backwardMessage != 0) {
                    // The low byte of the pass replaces the message, so that a second pass can
                    // show another verse than the first.
                    if (event->IsMetaType(kMetaLyric)) {
                        forwardMessage = static_cast<std::uint32_t>(
                                             m_pCursor->GetPassAt(event->GetAbsoluteTime())) &
                                         0xFF;
                        backwardMessage = forwardMessage;
                    }
                    Put({tick, forwardMessage, backwardMessage, eventKey(*event, 1),
                         eventKey(*event, -1)});
                    ++put;
                }
            }
            // The cursor steps on even when the record had to wait. It is already kept in
            // m_aWaiting, and staying here would put it a second time.
            if (!(forward ? m_pCursor->Step() : m_pCursor->StepBackward()))
                m_bAtEnd = true;
            if (!m_aWaiting.empty())
                break;
        }
    }

    // Reaching the end of the song is not the end of playing: the answer stays 1 until the clock
    // has emptied the ring and nothing waits.
    if (m_pTimer->IsBufEmpty(m_hRing) == 0 || !m_aWaiting.empty())
        return 1;
    if (m_bAtEnd)
        return 0;
    return EventWaiting(direction) ? 1 : 0;
}

// ---- Telling the controls -------------------------------------------------------------

void CMidiPlayer::NotifyState()
{
    m_Doc.NotifyMidiControls(0, kControlTransport, 0);
}

void CMidiPlayer::NotifyStopped()
{
    m_Doc.NotifyMidiControls(0, kControlTransport, 0);
    m_Doc.NotifyMidiControls(0, kControlStopped, 0);
}

void CMidiPlayer::PostDrawQueued()
{
    // Only a bound document with a score view gets the message; it carries the last display key,
    // which each start resets to 0.
    platform::IMessageTarget* view = m_Doc.GetScoreView();
    if (m_Doc.IsBound() && view != nullptr)
        view->Post(playback::kDrawQueuedNotes, 0, m_Doc.m_nLastDisplayKey);
}
