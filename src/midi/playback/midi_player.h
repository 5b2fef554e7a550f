#pragma once
// CMidiPlayer: turns the song of a MIDI document into timed records in the
// timer library's ring and drives the library's clock. One player belongs
// to each document; there is one clock, so one plays at a time, and the
// library's messages reach the document that plays (the current one).
//
// States:
//
//   state     cursor  paused  clock
//   idle      none    0       stopped, no ring
//   prepared  yes     1       placed at the position (SetTimerData, GoToTime)
//   playing   yes     0       running
//   paused    yes     1       stopped, ring and cursor kept
//
// Start(play) idle -> playing, Start(prepare) idle -> prepared, Resume
// prepared or paused -> playing, Pause playing -> paused, Stop any -> idle.
//
// Record ticks lie on the library's continuous clock: an event's time plus
// the shift of the measures its track replays, plus the time that the jumps
// of the measure order have added so far (a repeat plays its measures again
// later), plus the start offset.

#include "platform/timer_ring.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>

class CMidDoc;
class CMidiSequence;
class CTrackCursorSet;
namespace platform
{
class CTimerLibrary;
class IMessageTarget;
} // namespace platform

class CMidiPlayer
{
public:
    // At most this many records go into the ring a feed.
    static constexpr int kFeedRecords = 100;
    // The start record's message and the command sent before every start.
    static constexpr std::uint32_t kStartRecord = 0x80000000;
    static constexpr std::uint32_t kBeforeStart = 0x90000000;

    // `timer` and `window` may be null (a document without a library plays
    // nothing); neither is owned.
    CMidiPlayer(CMidDoc& doc, platform::CTimerLibrary* timer, platform::IMessageTarget* window);
    // Frees a remaining ring and cursor.
    ~CMidiPlayer();
    CMidiPlayer(const CMidiPlayer&) = delete;
    CMidiPlayer& operator=(const CMidiPlayer&) = delete;

    // Starts (`prepare` false) or prepares at the document's play position
    // (unset: the play-range start, else 0). False when it ended at once:
    // nothing to play, no ring, or no output that opens.
    bool Start(CMidiSequence& sequence, std::int32_t kept, std::int32_t periodTicks, bool prepare);
    // Runs the clock of a prepared or paused player.
    void Resume();
    // Stops the clock; ring and cursor stay.
    void Pause();
    // Ends playing: ring and cursor freed, play position unset.
    void Stop(bool notify);
    // Starts again at `tick` (within the play range), keeping the paused
    // state.
    void Relocate(std::int32_t tick);
    // Puts up to kFeedRecords records into the ring. 1 while there is more
    // to play, 0 at the end.
    int Feed();
    // Plays a ring that the caller filled (a note sounded while editing).
    void PlayToneRing(CMidiSequence& sequence, std::uint32_t ring, std::int32_t kept,
                      std::int32_t periodTicks);

    // The player counts as playing while it has a cursor.
    bool IsActive() const { return m_pCursor != nullptr; }
    bool IsPaused() const { return m_bPaused; }
    bool IsPlaying() const { return IsActive() && !m_bPaused; }
    std::uint32_t GetRing() const { return m_hRing; }
    // The timer library it plays through; null for none.
    platform::CTimerLibrary* GetTimer() const { return m_pTimer; }
    std::int32_t GetStartOffset() const { return m_nStartOffset; }
    std::int32_t GetKeptParameter() const { return m_nKeptParameter; }

    bool m_bLoop = false;
    // Set by the score side before PlayToneRing; cleared by Stop.
    bool m_bToneMode = false;

private:
    // The meter of the measure that holds `tick`.
    struct MeasureAt {
        std::int32_t nStart = 0;
        std::int32_t nLength = 0;
        int nNumerator = 4;
        int nDenominatorPower = 2;
    };
    struct ClockTimes {
        std::int32_t nPeriod = 1;
        std::int32_t nBar = 0;
        std::int32_t nBeat = 0;
        std::int32_t nClock = 0;
    };

    // The position a start plays from.
    std::int32_t StartPosition() const;
    MeasureAt FindMeasureAt(std::int32_t tick) const;
    // The sequence's timing at `tick`, the library told the time base.
    void UpdateTiming(std::int32_t tick);
    ClockTimes TimesOf(const MeasureAt& measure) const;
    // Turns the sound on; false when no port of the mask opens. The
    // outputs' failure is shown when `report`: a tone (a note sounded as it
    // is put in) does not report it, so that putting notes in is never
    // stopped by a message box; playing reports it.
    bool EnableSound(bool report = true);
    // The cursor follows a reversed ring back to the record put last.
    void Realign(int direction);
    void PutJump(std::int32_t jumpTick);
    // Puts the record, or keeps it (and everything after it) for the next
    // feed while the ring is full, so that no record is lost.
    bool Put(const platform::RingRecord& record);
    bool PutWaiting();
    // Whether an event waits at the cursor in `direction`.
    bool EventWaiting(int direction) const;
    // A start that found nothing to play (or no ring, or no output) ends.
    bool EndStart();
    void NotifyState();
    void NotifyStopped();
    // Tells the bound score view to draw what it queued.
    void PostDrawQueued();
    void FreeRingAndCursor();

    CMidDoc& m_Doc;
    platform::CTimerLibrary* m_pTimer;
    platform::IMessageTarget* m_pWindow;

    std::uint32_t m_hRing = 0;
    std::unique_ptr<CTrackCursorSet> m_pCursor;
    bool m_bPaused = false;
    std::int32_t m_nKeptParameter = 0;
    std::int32_t m_nPeriodTicks = 1;
    CMidiSequence* m_pSequence = nullptr;
    int m_nLastDirection = 1;
    std::uint16_t m_wFlags = 0;
    std::int32_t m_nStartOffset = 0;
    // The ticks the jumps of the measure order have added to the clock.
    std::int32_t m_nJumpOffset = 0;
    // The cursor could not step on in the ring's direction.
    bool m_bAtEnd = false;
    std::deque<platform::RingRecord> m_aWaiting;
};
