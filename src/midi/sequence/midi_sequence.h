#pragma once
// CMidiSequence: the MIDI song of one document: its file header, its tracks,
// its selection and its undo and redo lists, with the song-wide operations:
// track creation and deletion, the tempo, meter and key of track 0, the time
// base, channel-wide settings and the measure table.
//
// Tracks live in two arrays: slots 0..126 index the track array; slots with
// bit 7 set address the extra track array (slot s is entry ~s, so 0xFF is
// entry 0); slot 127 means no track.

#include "midi/sequence/chunk_header.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/event_list.h"
#include "midi/sequence/midi_copyable.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/midi_track.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMeasureTable;
class CMidiEvent;

// The song's header chunk: format 0 for a new song (the file's value after
// reading, 1 from the score side), the number of tracks (counted up and down
// as tracks come and go), and the division: ticks per quarter note, or with
// bit 15 an SMPTE rate (high byte minus the frames per second, low byte the
// ticks per frame).
class CMidiSequenceHeader : public CMidiCopyable<CMidiSequenceHeader, CMidiObject>
{
public:

    CChunkHeader m_ChunkHeader;
    std::uint16_t m_wFormat = 0;
    std::uint8_t m_bTracks = 0;
    std::uint16_t m_wDivision = 96;
};

class CMidiSequence : public CMidiElement
{
public:
    static constexpr int kNoTrack = 127;
    // The track array's slots 0..126.
    static constexpr int kMaxTracks = 127;

    CMidiSequence();
    ~CMidiSequence() override;
    CMidiSequence(const CMidiSequence&) = delete;
    CMidiSequence& operator=(const CMidiSequence&) = delete;

    // The sequence is never copied.
    std::size_t GetObjectSize() const override { return sizeof(CMidiSequence); }

    // The track of a slot: null for 127 and for slots at or above 127 without
    // bit 7; an index outside the array raises std::out_of_range.
    CMidiTrack* GetTrackBySlot(int slot) const;
    // Number of present tracks in the track array, and the array's size.
    int GetTrackCount() const;
    int GetTrackArraySize() const { return static_cast<int>(m_aTracks.size()); }
    // Puts a new empty track into `slot` of the track array (127 appends),
    // numbered by its slot. Returns the track, or the one already there;
    // null when the slot is out of range.
    CMidiTrack* InsertTrack(int slot = kNoTrack);
    // The same for the extra array: entry `index`, numbered ~index.
    CMidiTrack* InsertExtraTrack(int index);
    // Removes every event of every track (each leaves the selection first)
    // and deletes the tracks.
    void DeleteAllTracks(CMidiContext& ctx);
    // Puts a track made elsewhere (the file reader's) at the end of the track
    // array, numbered and ordered by that slot. Returns the slot, 127 when the
    // array is full.
    int AppendTrack(std::unique_ptr<CMidiTrack> track);

    // Empties the song for a new file: tracks, selection, undo and redo,
    // header, and the document's timing back to its defaults.
    void DeleteContents(CMidiContext& ctx);
    // A new song: length 10000, two tracks, and in track 0 an SMPTE offset of
    // 0, 120 quarters a minute and 4/4 at tick 0. False when a track could
    // not be made.
    bool NewSong(CMidiContext& ctx);

    // The slot of the first track present and of the next one after `slot`;
    // 127 when none.
    int GetFirstTrackIndex() const;
    int GetNextTrackIndex(int slot) const;
    // The `n`-th present track in slot order (from 0); null when none.
    CMidiTrack* GetTrackByNumber(int n) const;
    // Makes a track in `slot` (127: at the end; an occupied slot is returned
    // as it is). With `seed` it gets a key signature of C major and an end of
    // track at tick 0. With `record` the creation is one undo step. Returns
    // the slot, 127 on failure.
    int CreateTrack(CMidiContext& ctx, bool seed, int slot, bool notify, bool record);
    // Index 0: slot 0 of the track array; index i: entry i - 1 of the extra
    // array; made (and with `seed` seeded) when empty. 127 on failure.
    int EnsureTrack(CMidiContext& ctx, bool seed, int index);
    // Deletes the track of `slot`; later tracks keep their slots and count
    // one lower. With `record` the deletion is one undo step.
    int DeleteTrack(CMidiContext& ctx, int slot, bool notify, bool record);
    // The latest time of any track's last event; 0 for an empty song.
    std::int32_t GetEndTime() const;
    bool HasOverlappingNotes(CMidiContext& ctx) const;
    std::uint16_t GetWholeNoteTicks(const CMidiContext& ctx) const;

    // --- Time base ------------------------------------------------------
    // The document's time base and whole-note ticks from the header's
    // division: ticks per quarter x 4, or for SMPTE 384 whole-note ticks and
    // frames per second x ticks per frame a second.
    void SetTimeBaseFromHeader(CMidiContext& ctx);
    // The current timing at `tick`, from the tempo (0: the one in effect)
    // and the meter (0: the one in effect); at tick 0 also the stored copies.
    void UpdateTimingAt(CMidiContext& ctx, std::int32_t tick, std::uint32_t tempo, int numerator,
                        int denominatorPower);

    // --- Tempo, meter and key of track 0 ---------------------------------
    // A tempo event (microseconds per quarter; 0: the default; below 4 a
    // tempo-controller marker with `reference` as its percentage) at `tick`.
    // Returns its handle; 0xFFFF without track 0 or for a tempo of 2^24 or
    // more.
    std::uint16_t InsertMetaAt(CMidiContext& ctx, std::uint32_t tempo, std::int32_t tick,
                               bool forward, bool replace, std::uint16_t hint,
                               std::uint8_t reference, bool notify);
    // The time signature at `tick`: numerator (4 without one), denominator
    // power (0..7), MIDI clocks per metronome click and 32nds per quarter.
    void GetTimeSigAt(CMidiContext& ctx, int& numerator, int& denominatorPower, int& clocks,
                      int& thirtySeconds, std::int32_t tick) const;
    // Inserts a time signature at `tick`, replacing one there. A clocks value
    // of 0 becomes the standard 24 clocks a quarter, scaled to the beat
    // (96 >> power); 32nds of 0 become 8.
    std::uint16_t InsertTimeSigAt(CMidiContext& ctx, int numerator, int denominatorPower,
                                  int clocks, int thirtySeconds, std::int32_t tick);
    std::uint16_t InsertKeySig(CMidiContext& ctx, int key, int minor, std::int32_t tick);
    // The song's key at tick 0 (sharps positive), in its first track: the
    // key signature there replaced, its minor flag kept; a key beyond seven
    // sharps or flats counts as seven. The event's handle, 0 without a track.
    std::uint16_t SetInitialKey(CMidiContext& ctx, int key);
    std::uint16_t InsertSmpteOffset(CMidiContext& ctx, int hours, int minutes, int seconds,
                                    int frames, int fractions);

    // --- Channel-wide settings (every channel mapped to `entry`) --------
    CMidiEvent* FindControlChangeAt(CMidiContext& ctx, int controller, std::uint16_t entry,
                                    std::int32_t tick) const;
    CMidiEvent* FindProgramChangeAt(CMidiContext& ctx, std::uint16_t entry,
                                    std::int32_t tick) const;
    void SetControllerForEntry(CMidiContext& ctx, std::uint16_t entry, std::int32_t tick,
                               int controller, int value);
    void SetProgramForEntry(CMidiContext& ctx, std::uint16_t entry, std::int32_t tick, int program);

    // --- Measures ---------------------------------------------------------
    // Rows from the tempo, time and key signatures of track 0, up to one
    // measure beyond the song's end. False without track 0 or with the
    // no-console flag.
    bool BuildMeasureTable(CMidiContext& ctx, CMeasureTable& table);
    // The repeat structure of a score from the measure events of track 0.
    bool BuildMeasuresFromVoiceEvents(CMidiContext& ctx, CMeasureTable& table);

    // --- Files (smf_writer.cpp) ---------------------------------------------
    // Writes the song as a Standard MIDI File of `kind` (see SmfKind). False
    // after "Unable to open file" or a write failure; the file it replaces
    // is then left as it was.
    bool WriteMidiFile(CMidiContext& ctx, const std::string& path, int kind);

    CMidiSequenceHeader& GetHeader() { return m_Header; }
    const CMidiSequenceHeader& GetHeader() const { return m_Header; }
    // The RIFF chunk (or its data chunk) of the file the song came from;
    // empty for a plain file or a new song.
    CChunkHeader m_ParentChunk;

    CEventList& GetSelection() { return m_Selection; }
    const CEventList& GetSelection() const { return m_Selection; }
    CMidiEditList& GetUndoList() { return m_UndoList; }
    CMidiEditList& GetRedoList() { return m_RedoList; }

    // Deselects every selected event (from the tail) and sends one hint 21
    // listing them.
    void ClearSelection(CMidiContext& ctx, const void* view);
    // Removes the event from the selection list when its selection handle
    // names it there.
    bool RemoveFromSelection(CMidiEvent* event);
    // {earliest time of the selected events that are not note-offs, 0,
    // latest time of those that are not note-ons, 0}; {INT_MAX, 0, 0, 0}
    // when nothing is selected.
    CMidiRange GetSelectionTimeRange(CMidiContext& ctx) const;

    // Sets the document's selected time range (INT_MAX keeps a bound; a
    // reversed range is swapped), selects or deselects the tracks, selects
    // the events in a non-empty range and repaints the changed area.
    void SetSelectionRange(CMidiContext& ctx, std::int32_t start, std::int32_t end, int spare,
                           std::uint32_t channelMask);
    // Selects the events of the selected tracks whose time lies in the
    // document's range, except note-ons; a note-off (with its note-on) only
    // when its note-on lies in the range too.
    void SelectEventsInRange(CMidiContext& ctx, std::uint32_t channelMask);

    // The tempo (microseconds per quarter note) in effect at `tick`: the last
    // tempo event of track 0 at or before it that is not a tempo-controller
    // marker (bar -1). Without one, whole-note ticks x 250000 / time base.
    // Returns the handle of the event found, 0 when none.
    std::uint16_t GetTempoAt(CMidiContext& ctx, std::uint32_t& tempo, std::int32_t tick) const;

    // OR of the tracks' channel-usage masks.
    std::uint32_t m_dwChannelMask = 0;

private:
    // Renumbers the ordinals of the tracks after `slot` by `delta`.
    void ShiftOrdinalsAfter(CMidiContext& ctx, int slot, int delta, bool notify);

    CMidiSequenceHeader m_Header;
    std::vector<std::unique_ptr<CMidiTrack>> m_aTracks;
    std::vector<std::unique_ptr<CMidiTrack>> m_aExtraTracks;
    CEventList m_Selection;
    CMidiEditList m_UndoList;
    CMidiEditList m_RedoList;
};
