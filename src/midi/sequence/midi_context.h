#pragma once
// CMidiContext: the MIDI document's state that the song's events read and
// change, passed to every operation that needs it: the sequence (tracks,
// selection, undo and redo lists), the song length, the grid, the selected
// time range, the undo and overlap switches, the modified flag, the 512
// output-channel settings, and the way out to the views and the console.
//
// The MIDI document owns one of these; tests build one on their own.

#include "midi/sequence/measure_table.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/midi_sequence.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

// Update hints that the document sends to its views.
enum MidiHint : int {
    kHintInstrumentName = 9,
    kHintSongLength = 17,
    kHintTrackRange = 18,
    kHintEventChanged = 19,
    kHintEventMoved = 20,
    kHintSelection = 21,
    kHintEventsRemoved = 22,
    kHintEventsInserted = 23,
    kHintTrackRemoved = 24,
    kHintTrackInserted = 25,
    kHintTrackRenamed = 26,
    kHintRangeRepaint = 28,
};

// Notification codes for the playback console and the play bar.
enum MidiControlCode : int {
    kControlChannelUsed = 15,
    kControlChannelUnused = 16,
    kControlSongLength = 17,
    kControlTrackRemoved = 24,
};

// What a hint is about.
struct CMidiHint {
    int nTrack = 127; // 127 = all tracks, or mixed
    std::vector<CMidiEvent*> aEvents;
    std::vector<CMidiRange> aRanges;
    std::array<std::int32_t, 4> anValues{};
};

// The output settings of one channel key (output port << 4 | channel).
struct CMidiChannelSettings {
    static constexpr std::uint8_t kProgramSet = 0x01;
    static constexpr std::uint8_t kVolumeSet = 0x02;
    static constexpr std::uint8_t kPanSet = 0x04;
    static constexpr std::uint8_t kMuted = 0x80;

    std::uint16_t wInstrument = 0;
    std::uint8_t bProgram = 0xFF; // 0xFF = none yet
    std::uint8_t bVolume = 100;
    std::uint8_t bPan = 64;
    std::int8_t chTranspose = 0; // semitones
    std::uint8_t bFlags = 0;
};

// The timer library as the song reaches it: one command word (the command in
// the top byte) and a second word. The player's side installs the real one.
class IMidiTimer
{
public:
    virtual ~IMidiTimer() = default;
    virtual void MidiMessage(std::uint32_t word, std::uint32_t second) = 0;
};

// The document's views, console and bound score, as the song reaches them.
class IMidiViews
{
public:
    virtual ~IMidiViews() = default;
    virtual void UpdateAllViews(const void* sender, int hint, const CMidiHint* object) = 0;
    virtual void NotifyMidiControls(int code, int argument) = 0;
    // A track's name event changed: refresh its console row and push the
    // name to the bound score.
    virtual void TrackNameChanged(int slot) = 0;
};

class CMidiContext
{
public:
    // Microseconds per quarter note of a song without a tempo, and of a
    // tempo event whose value is 0.
    static constexpr std::uint32_t kDefaultTempo = 500000;
    static constexpr int kChannelKeys = 512;

    CMidiContext();
    virtual ~CMidiContext();
    CMidiContext(const CMidiContext&) = delete;
    CMidiContext& operator=(const CMidiContext&) = delete;

    CMidiSequence& GetSequence() { return m_Sequence; }
    const CMidiSequence& GetSequence() const { return m_Sequence; }

    // Installs the views (not owned; nullptr for none) and returns the old.
    IMidiViews* SetViews(IMidiViews* views);
    // Installs the timer library (not owned; nullptr for none) and returns
    // the old one.
    IMidiTimer* SetTimer(IMidiTimer* timer);
    // Sends one command to the timer library; nothing without one.
    void SendTimerMessage(std::uint32_t word, std::uint32_t second);

    // The timing setters: both copies of the value, and the timer library is
    // told (0x87 time base, 0x88 whole-note ticks, the value in bits 8..23
    // and the SMPTE flag in bit 0).
    void SetTimerTimeBase(std::uint16_t ticksPerSecond);
    void SetTimerWholeNoteTicks(std::uint16_t ticks);
    void SetSnapStep(std::int32_t step) { m_nSnapStep = step; }

    CMeasureTable& GetMeasureTable() { return m_MeasureTable; }
    const CMeasureTable& GetMeasureTable() const { return m_MeasureTable; }

    // The bound score's answers, for a document bound to one. The score side
    // overrides them; unbound documents never ask.
    // The staff of a track's voice: 0 with `staff` set when the score knows
    // it, non-zero otherwise.
    virtual int QueryTrackStaff(int /*slot*/, std::uint8_t& /*staff*/) { return 1; }
    // How the console colours a bound document's voice rows (0..5, see
    // CMidiTrack::GetVoiceColor): the score view's choice.
    virtual int GetColorMode() const { return 0; }
    // The score's colour of a voice (0x00BBGGRR).
    virtual std::uint32_t GetScoreVoiceColor(int /*voice*/) { return 0; }
    // The name of a program of an output port's instrument definitions; the
    // device side overrides it. Empty when none is known.
    virtual std::string GetInstrumentName(std::uint16_t /*mapEntry*/, int /*bank*/, int /*program*/,
                                          bool /*drum*/)
    {
        return {};
    }

    // The document's front of its views' update: clears the in-step flag of
    // a bound document for edits, then updates the views unless the
    // no-console flag is set.
    void Notify(const void* sender, int hint, const CMidiHint* object);
    // Tells the console and the play bar, unless the no-console flag is set.
    void NotifyControls(int code, int argument);
    void TrackNameChanged(int slot);

    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }
    bool IsBound() const { return m_bBound; }

    std::int32_t GetSongLength() const { return m_nSongLength; }
    // Stores the length; with `adjust` the measures follow the new length,
    // the views get hint 17 (with `notifyViews`) and the console code 17.
    void SetSongLength(std::int32_t length, bool adjust, bool notifyViews, const void* view);
    // Fit (rebuild from track 0's time signatures) or extend the measure
    // table to the song length and set the song end: the start offset plus
    // the end of the last measure, or plus the song length when the table
    // could not be built (no track 0) or is empty.
    virtual bool FitMeasuresToSongLength();
    virtual bool ExtendMeasuresToSongLength();
    // The song end: the start offset plus the end of the last measure of a
    // table just built or extended (`fromTable`), or plus the song length
    // when there is none or it ends before the song does.
    void SetSongEnd(bool fromTable);
    // The start of the measure that contains `tick`; the tick itself when it
    // lies in no measure.
    virtual std::int32_t GetMeasureStartAt(std::int32_t tick) const;

    // `origin` + `step` x ((step / 2 + tick - origin) / step); with step 0 the
    // grid's snap step while snapping is on, else the tick unchanged.
    std::int32_t SnapToGrid(std::int32_t tick, std::int32_t origin, std::int32_t step) const;
    std::int32_t SnapToMeasureGrid(std::int32_t tick) const;

    // Whether the selected time range is explicit (start below end).
    bool HasExplicitRange() const { return m_nRangeStart < m_nRangeEnd; }

    // The settings entry of a channel-map word (its low 11 bits). A word
    // whose port lies beyond the 512 entries ("no channel", 0xFFF) reads a
    // spare entry of defaults, so that nothing reaches past the table.
    CMidiChannelSettings& ChannelSettings(std::uint16_t mapEntry)
    {
        if ((mapEntry & 0x7FF) >= kChannelKeys) {
            m_NoChannelSettings = CMidiChannelSettings();
            return m_NoChannelSettings;
        }
        return m_aChannelSettings[mapEntry & 0x7FF];
    }

    // Song timing.
    std::int32_t m_nSongStartOffset = 0;
    std::int32_t m_nSongEnd = 10000;
    std::int32_t m_nSongLength = 0;
    bool m_bSmpte = false;
    std::uint16_t m_wFileWholeNoteTicks = 384;
    std::uint16_t m_wWholeNoteTicks = 384;
    std::uint16_t m_wFileTimeBase = 192;
    std::uint16_t m_wTimeBase = 192;

    // Frames per second of an SMPTE time base (0 otherwise), and the time
    // signature: the stored copy (at tick 0) and the current one.
    std::int8_t m_nFramesPerSecond = 0;
    std::uint8_t m_bFileNumerator = 4;
    std::uint8_t m_bNumerator = 4;
    std::uint8_t m_bFileDenominatorPower = 2;
    std::uint8_t m_bDenominatorPower = 2;

    // The grid.
    std::int32_t m_nSnapStep = 24;
    bool m_bSnap = true;

    // The selected time range; empty while start is not below end.
    std::int32_t m_nRangeStart = 0;
    std::int32_t m_nRangeEnd = 0;
    // The play position and the play range (INT_MAX = none).
    std::int32_t m_nPlayPosition = INT_MAX;
    std::int32_t m_nPlayRangeStart = INT_MAX;
    std::int32_t m_nPlayRangeEnd = INT_MAX;
    // The track the console works on; 127 = none.
    int m_nCurrentTrack = 127;

    // Voice rows the console shows per track.
    int m_nVoiceCount = 16;
    // Voice tracks used by each of the 32 score parts.
    std::array<std::uint8_t, 32> m_abPartVoiceCounts{};

    // Undo recording of edits (the edit recording switch).
    bool m_bEditRecording = true;
    // While off, overlapping notes of one pitch and channel are resolved.
    bool m_bOverlap = false;

    // While a file is read its channels stay as the file has them: no output
    // channel is looked for at a channel's first use, so that reading and
    // writing a file keeps two tracks on one channel together.
    bool m_bReadingFile = false;

    // Binding to a score (set by the score link).
    bool m_bBound = false;
    int m_nBusy = 0;
    bool m_bInStep = true;
    bool m_bNoConsole = false;

    // Per-channel note-on use counts over all tracks, and how many of them
    // came from editing an event's channel.
    std::array<std::uint32_t, 16> m_anChannelUse{};
    std::array<std::uint32_t, 16> m_anEditedChannelUse{};

    std::array<CMidiChannelSettings, kChannelKeys> m_aChannelSettings{};
    CMidiChannelSettings m_NoChannelSettings;

private:
    bool m_bModified = false;
    IMidiViews* m_pViews = nullptr;
    IMidiTimer* m_pTimer = nullptr;
    CMeasureTable m_MeasureTable;
    CMidiSequence m_Sequence;
};
