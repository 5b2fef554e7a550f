#pragma once
// Event cursors: CTrackCursor walks one track's events in both directions,
// filtered by channel; CTrackCursorSet walks several tracks as one stream in
// time order within a time range and, with repeats followed, plays the
// measure table's repeat structure: repeated sections, endings for given
// passes and jumps, reporting each jump with the time shift it causes.
//
// Channel masks: bit c is MIDI channel c, bit 16 the events without a
// channel (meta, system exclusive, system), bit 17 (set only) also walks
// track 0 when the first slot is not 0.

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CMidiContext;
class CMidiEvent;
class CMidiTrack;
class CMeasureTable;

inline constexpr std::uint32_t kAllChannels = 0x1FFFF;
inline constexpr std::uint32_t kWithTrackZero = 0x20000;

class CTrackCursor
{
public:
    static constexpr std::uint16_t kPastEnd = 0xFFFF;
    static constexpr std::uint8_t kFlagNoteOn = 0x01;
    static constexpr std::uint8_t kFlagNoteOff = 0x02;

    // Positioned at `time` when it is not 0; else not started.
    CTrackCursor(CMidiContext& ctx, CMidiTrack& track, std::int32_t time);
    virtual ~CTrackCursor() = default;

    // The next event whose channel bit is in `mask` (0: all) becomes the
    // forward event, the old one the backward event. False when there is no
    // forward event.
    bool StepForward(std::uint32_t mask);
    // The mirror image: the previous such event becomes the backward event.
    bool StepBackward(std::uint32_t mask);
    // Afterwards the forward event is the first at or after `time` and the
    // backward event the last before it.
    bool SeekTo(std::int32_t time, std::uint32_t mask);

    CMidiTrack& GetTrack() const { return m_track; }
    std::uint16_t m_wBackHandle = 0;
    std::uint16_t m_wForwardHandle = 0;
    std::int32_t m_nBackTime = 0;
    std::int32_t m_nForwardTime = 0;
    std::uint8_t m_bBackFlags = 0;
    std::uint8_t m_bForwardFlags = 0;
    std::int32_t m_nReplayCounter = 0;
    std::int32_t m_nTrackShift = 0;

    static bool IsReal(std::uint16_t handle) { return handle != 0 && handle != kPastEnd; }

private:
    // After a forward step onto a measure event that asks for the measures
    // before it to be played again: replays them in its place.
    void ReplayMeasures();
    std::uint8_t FlagsOf(const CMidiEvent& event) const;

    CMidiContext& m_ctx;
    CMidiTrack& m_track;
};

class CTrackCursorSet
{
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    static constexpr int kMaxDepth = 16;

    struct RepeatLevel {
        std::uint8_t bPass = 1;
        // Bits 0..6 the number of passes, bit 7 a nested level.
        std::uint8_t bPasses = 2;
        std::int32_t nStart = 0;

        int Count() const { return bPasses & 0x7F; }
        bool IsNested() const { return (bPasses & 0x80) != 0; }
        bool IsFinished() const { return bPass >= Count(); }
    };

    // Walks the tracks in slots `firstSlot`..`lastSlot` that pass the flag
    // filter (every track for a mask of 0), positioned at `seekTime`, over
    // `rangeStart`..`rangeEnd`.
    CTrackCursorSet(CMidiContext& ctx, int firstSlot, int lastSlot, std::uint32_t channelMask,
                    std::int32_t seekTime, std::int32_t rangeStart, std::int32_t rangeEnd,
                    std::uint16_t flagMask, std::uint16_t flagValue, bool followRepeats);
    ~CTrackCursorSet();
    CTrackCursorSet(const CTrackCursorSet&) = delete;
    CTrackCursorSet& operator=(const CTrackCursorSet&) = delete;

    // One step forward in playing order; true while an event is current.
    // A step never clears a pending jump: the caller reads m_nJumpTime and
    // m_nJumpShift, sets the time back to INT_MAX once handled, then takes
    // GetCurrentNextEvent.
    bool Step();
    bool StepBackward();
    // Places every track cursor at `time` and makes its measure current.
    bool SeekAll(std::int32_t time);
    void SelectExtremes();

    // The current event; null when none, and at the range end unless it is a
    // note-off.
    CMidiEvent* GetCurrentNextEvent() const;
    CMidiEvent* GetCurrentPrevEvent() const;
    std::int32_t GetCurrentNextTime() const;
    // The track shift of the forward track cursor (measure replays).
    std::int32_t GetForwardShift() const;
    // The pass (verse) that applies to an event at `tick`.
    int GetPassAt(std::int32_t tick) const;
    bool PushRepeat(int measure);
    bool PopRepeat();

    int GetCurrentMeasure() const { return m_nCurrentMeasure; }
    int GetRepeatDepth() const { return m_nDepth; }
    const RepeatLevel& GetRepeatLevel(int depth) const
    {
        return m_aRepeats[static_cast<std::size_t>(depth)];
    }
    bool IsEnded() const { return m_bEnded; }

    std::int32_t m_nJumpShift = 0;
    std::int32_t m_nJumpTime = INT_MAX;

private:
    RepeatLevel& Top() { return m_aRepeats[static_cast<std::size_t>(m_nDepth)]; }
    const RepeatLevel& Top() const { return m_aRepeats[static_cast<std::size_t>(m_nDepth)]; }
    bool UsesTable() const;
    bool NestedLevelsFinished() const;
    // The row a jump target names; the row count when no row carries it.
    int ResolveTarget(std::uint16_t target) const;
    // One walk over the measures after a forward step (follow repeats).
    bool FollowMeasures(std::int32_t next);

    CMidiContext& m_ctx;
    CMeasureTable* m_pTable;
    std::uint32_t m_dwMask;
    std::int32_t m_nRangeStart;
    std::int32_t m_nRangeEnd;
    bool m_bFollow;
    bool m_bEnded = false;
    std::uint16_t m_wBackIndex = kNone;
    std::uint16_t m_wForwardIndex = kNone;
    int m_nPreviousMeasure = -1;
    int m_nCurrentMeasure = 0;
    bool m_bAtRangeStart = false;
    bool m_bAtRangeEnd = false;
    int m_nDepth = 0;
    std::array<RepeatLevel, kMaxDepth> m_aRepeats{};
    std::uint16_t m_wStopMask = 0;
    std::vector<std::unique_ptr<CTrackCursor>> m_aCursors;
};
