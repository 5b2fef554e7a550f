#pragma once
// Helpers of the MIDI song's tests: a context whose views record every hint,
// and short ways to build, read and write events.

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/midi_track.h"

#include <cstdint>
#include <memory>
#include <vector>

// One hint as the views received it.
struct RecordedHint {
    int nHint;
    int nTrack;
    std::vector<CMidiEvent*> aEvents;
    std::vector<CMidiRange> aRanges;
};

class RecordingViews : public IMidiViews
{
public:
    void UpdateAllViews(const void* sender, int hint, const CMidiHint* object) override;
    void NotifyMidiControls(int code, int argument) override;
    void TrackNameChanged(int slot) override { m_aRenamed.push_back(slot); }

    // The hints of one code, in order.
    std::vector<RecordedHint> Of(int hint) const;
    void Clear();

    std::vector<RecordedHint> m_aHints;
    std::vector<std::pair<int, int>> m_aControls;
    std::vector<int> m_aRenamed;
};

// A context with its views recording and one empty track in slot 0.
class MidiFixture
{
public:
    MidiFixture();
    ~MidiFixture();

    CMidiContext m_ctx;
    RecordingViews m_views;
    CMidiTrack* m_pTrack;

    // The events of the track from head to tail.
    std::vector<CMidiEvent*> Events() const;
    // Their absolute times.
    std::vector<std::int32_t> Times() const;
};

// Reads one event (delta time, status, body) from `file` the way a track
// reader does: a refused body gives null, and the event is otherwise new.
std::unique_ptr<CMidiEvent> ReadOneEvent(CMidiFile& file);

// Reads every event of `bytes` (a track chunk's data) and appends a copy of
// each to `track`, as the file reader does; stops at the end of the data or
// after an end-of-track event.
void ReadEventsInto(CMidiContext& ctx, CMidiTrack& track, const std::vector<std::uint8_t>& bytes);

// Writes events one after another with running status, as a track writer
// does, and returns the bytes.
std::vector<std::uint8_t> WriteEvents(CMidiContext& ctx,
                                      const std::vector<const CMidiEvent*>& events, int verse = 1);

// The data of the first "MTrk" chunk of a MIDI file; empty when the file is
// missing.
std::vector<std::uint8_t> FirstTrackOf(const char* fixture);
