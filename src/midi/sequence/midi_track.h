#pragma once
// CMidiTrack: one track of the song: its events in time order (the
// end-of-track event, when present, last), the channel bookkeeping that the
// events keep up to date (which channels are used, how often, and the output
// port and channel each is mapped to), the voices the console colours, the
// index over the measure events of a score's hidden document, the keyboard,
// and the edits and lookups on the track's events.

#include "midi/sequence/chunk_header.h"
#include "midi/sequence/event_list.h"
#include "midi/sequence/keyboard.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_object.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CMidiFile;
class CNotePairing;
class CVoiceEvent;

// How reading one track chunk ended (CMidiTrack::ReadTrack).
struct CTrackReadResult {
    // A chunk was entered and read, possibly cut short.
    bool bRead = false;
    // Events that the list could not take (it holds at most 0xFFFD).
    std::uint32_t nDropped = 0;
    // Events whose bodies could not be read and were skipped.
    std::uint32_t nMalformed = 0;
    // The chunk's data ended before its end-of-track event.
    bool bTruncated = false;
};
class CMidiTrack : public CMidiElement
{
public:
    static constexpr std::uint16_t kTempoTrack = 0x2;
    static constexpr std::uint16_t kSelected = 0x4;

    CMidiTrack();
    // Frees the events still in the list.
    ~CMidiTrack() override;
    CMidiTrack(const CMidiTrack&) = delete;
    CMidiTrack& operator=(const CMidiTrack&) = delete;

    // A track is never copied.
    std::size_t GetObjectSize() const override { return sizeof(CMidiTrack); }

    // The list of the track's events, for walks and moves. Events come in
    // and go out through the operations below, which keep the ownership.
    CEventList& GetEvents() { return m_Events; }
    const CEventList& GetEvents() const { return m_Events; }
    CMidiEvent* EventAt(std::uint16_t handle) const;
    CMidiEvent* GetHeadEvent() const;
    CMidiEvent* GetTailEvent() const;

    // --- The events the track owns --------------------------------------
    // Links `event` into the list, before `handle` (0: at the tail) or, with
    // `after`, after it (0: at the head), and gives it its handle and the
    // track's slot. Returns the handle; 0 when the list could not take it
    // (full, or no memory), and the event is freed.
    std::uint16_t AdoptEvent(CMidiEventPtr event, bool after, std::uint16_t handle);
    // Links `event` at the tail under `handle`, which must be free. Returns
    // the event back when the handle is in use or the list cannot take it.
    CMidiEventPtr AdoptEventAt(CMidiEventPtr event, std::uint16_t handle);
    // Unlinks the event at `handle` and hands it over; null for a handle that
    // names no event.
    CMidiEventPtr TakeEvent(std::uint16_t handle);

    std::int8_t GetNumber() const { return m_nNumber; }
    void SetNumber(int number) { m_nNumber = static_cast<std::int8_t>(number); }
    int GetOrdinal() const { return m_nOrdinal; }
    void SetOrdinal(int ordinal) { m_nOrdinal = ordinal; }
    std::uint16_t GetFlags() const { return m_wFlags; }
    void SetFlags(std::uint16_t flags) { m_wFlags = flags; }
    bool IsSelectedTrack() const { return (m_wFlags & kSelected) != 0; }

    // The header of the track chunk the track was read from; zero for a
    // track made in memory.
    CChunkHeader m_ChunkHeader;
    std::uint16_t m_wNameHandle = 0;
    std::uint16_t m_wInstrumentHandle = 0;
    std::int32_t m_nEndTime = 0;

    CKeyBoard& GetKeyBoard() { return m_KeyBoard; }
    const CKeyBoard& GetKeyBoard() const { return m_KeyBoard; }

    // Channel bookkeeping: bit c of the mask is set while channel c has
    // note-ons; the map gives each channel its output (port << 4 | channel).
    std::uint32_t GetChannelMask() const { return m_dwChannelMask; }
    std::uint16_t GetChannelMapEntry(int channel) const { return m_awChannelMap[channel & 0x0F]; }
    // Maps the channel to `entry`. A port of 32 or more (bits 4..10) names
    // no output and no settings entry: refused (false), the map unchanged,
    // except for the word "no channel" (0xFFF in the low 12 bits).
    bool SetChannelMapEntry(int channel, std::uint16_t entry)
    {
        if ((entry & 0x0FFF) != 0x0FFF && ((entry >> 4) & 0x7F) >= 32)
            return false;
        m_awChannelMap[channel & 0x0F] = entry;
        return true;
    }
    std::uint32_t GetUseCount(int channel) const { return m_adwUseCount[channel & 0x0F]; }
    std::uint8_t GetEditedCount(int channel) const { return m_abEditedCount[channel & 0x0F]; }
    // One more note-on on the channel (`edited`: it came from editing an
    // event's channel). Keeps the track's, the document's and the sequence's
    // counts and masks, and tells the console of a channel's first use.
    void CountChannelUse(CMidiContext& ctx, int channel, bool edited);
    // One note-on fewer; tells the console when the channel falls unused.
    void UncountChannelUse(CMidiContext& ctx, int channel, bool edited);
    // Forgets the channel counts, as at the start of reading a track chunk.
    void ClearChannelCounts();
    // Gives channel `channel`, at its first use, an output channel that no
    // other track's used channel has (the next free one on the same port,
    // up to 15, which is then shared), and, when that output has no program
    // yet, the program, volume and pan of the nearest used channel before
    // it, sent to the timer library.
    void AssignChannel(CMidiContext& ctx, int channel);

    // The voices the console colours: pairs (b0 | b1 << 8) registered by the
    // score side. Mode 0 sets the second byte of the first pair of an empty
    // table; modes 2 and 5 ask the bound score for the track's staff first
    // (an answer of 0 resets the table to {staff, b1}); otherwise the pair's
    // index, appended when new. A full table (16 pairs) answers 0.
    int AddVoicePort(CMidiContext& ctx, std::uint8_t b0, std::uint8_t b1, int mode);
    int GetVoicePairCount() const { return m_wVoicePairCount; }
    std::uint16_t GetVoicePair(int index) const
    {
        return m_awVoicePairs[static_cast<std::size_t>(index & 0x0F)];
    }
    // The number of voice rows the console shows for the track.
    int GetVoiceCount(CMidiContext& ctx) const;
    // The colour (0x00BBGGRR) of voice row `index`.
    std::uint32_t GetVoiceColor(CMidiContext& ctx, int index) const;
    // With flag 4: the text of the first track-name event, cut to
    // `length` - 1 characters, into `buffer` (cleared first). Returns the
    // text's length.
    int GetDisplayName(char* buffer, int length, int flags) const;
    // Whether the track holds a lyric event.
    bool HasLyrics() const;

    // --- Lookups (the last matching event at or before the tick) --------
    // The program on `channel` at `tick`; 0 when the channel has no note-on
    // or there is no program change. `handle` receives the event's handle.
    int GetProgramAt(CMidiContext& ctx, int channel, std::int32_t tick,
                     std::uint16_t* handle = nullptr);
    int GetControllerAt(CMidiContext& ctx, int channel, int controller, std::int32_t tick,
                        std::uint16_t* handle = nullptr);
    // The key signature at `tick`: sharps positive, flats negative; both 0
    // when there is none.
    void GetKeySigAt(CMidiContext& ctx, int& key, int& minor, std::int32_t tick);
    // The program at tick 0 on `channel`, and the instrument's name: the
    // instrument-name event that a channel prefix of this channel puts
    // before the program change, else the program's name.
    int GetProgramAndName(CMidiContext& ctx, int channel, std::string& name);
    // The name of `program` (negative: the output's stored program) in the
    // instrument names of the channel's output.
    std::string GetProgramName(CMidiContext& ctx, int channel, int program);
    // While the overlap switch is on: whether a note starts while the same
    // note sounds on its channel, or ends while it does not.
    bool HasOverlappingNotes(CMidiContext& ctx) const;

    // --- Insertions, each one undo group ---------------------------------
    // A control change at `tick` (clamped at 0), replacing one of the same
    // controller there. Returns its handle, 0 on failure.
    std::uint16_t InsertControlChange(CMidiContext& ctx, int channel, std::int32_t tick,
                                      int controller, int value);
    std::uint16_t InsertProgramChange(CMidiContext& ctx, int channel, std::int32_t tick,
                                      int program);
    std::uint16_t InsertKeySig(CMidiContext& ctx, int key, int minor, std::int32_t tick);
    // The track's key at tick 0, as CMidiSequence::SetInitialKey sets the
    // song's.
    std::uint16_t SetInitialKey(CMidiContext& ctx, int key);
    // The track-name event at tick 0.
    std::uint16_t SetName(CMidiContext& ctx, const std::string& text, bool notify);
    // At tick 0: a channel prefix, the instrument name (when `text` is not
    // empty) and the program change, in that order. True when the program
    // change went in.
    bool SetInstrumentName(CMidiContext& ctx, int channel, const std::string& text, int program,
                           bool notify);
    // Sets or clears the selected flag; returns the previous state.
    bool SetSelected(CMidiContext& ctx, bool on);

    // --- The measure events of a score's hidden document -----------------
    // In track order; rebuilt from the list whenever it changed.
    const std::vector<CVoiceEvent*>& GetMeasureEvents() const;
    std::uint16_t GetMeasureEventCount() const
    {
        return static_cast<std::uint16_t>(GetMeasureEvents().size());
    }
    CVoiceEvent* GetFirstMeasureEvent() const;
    // The first measure event of page 0..63; null for other pages.
    CVoiceEvent* GetFirstMeasureOfPage(int page) const;
    // The first measure event that starts a system (its page or system
    // differs from the previous measure event's).
    CVoiceEvent* GetFirstSystemStart() const;
    // The handle of the measure event at `tick` (the last one at or before
    // it; the first one when the tick lies before all); 0 when none.
    std::uint16_t FindVoiceEventAt(std::int32_t tick) const;
    // The handle of a measure event that starts after `tick` (the first
    // such, the measures being in time order as the track keeps them); 0
    // when none does. An event of `tick` or earlier inserted before it finds
    // its place in time order from there, not from the track's end.
    std::uint16_t FindVoiceEventAfter(std::int32_t tick) const;
    // By packed key (part << 24 | page << 16 | system << 8 | ordinal):
    // 0xFFFF for key -1, 0 for ordinal 0, a page of 64 or more, or no match.
    std::uint16_t FindVoiceEventByKey(std::int32_t key) const;
    std::uint16_t FindVoiceEventAtOrAfter(std::int32_t key) const;
    // The packed key of the measure event at `handle`: 0 for handle 0 and
    // for other events, -1 for 0xFFFF.
    std::int32_t GetVoiceEventKey(std::uint16_t handle) const;
    int CountVoiceEventsInSystem(std::int32_t key) const;
    // Deletes the events from `start` (the head for 0 or 0xFFFF) up to the
    // end of track or the measure event `stop` (the next one for 0): those of
    // the given staff (every one for -1) and every time signature.
    void DeleteVoiceRange(CMidiContext& ctx, std::uint16_t start, std::uint16_t stop, int staff);
    // The measures of one system: the handles of the measure events just
    // before and after it, and the time of the event after its last measure
    // event; with `erase` the system's events are deleted.
    void FindSystemRange(CMidiContext& ctx, int part, int page, int system, std::uint16_t* previous,
                         std::uint16_t* next, std::int32_t* endTime, bool erase);

    // Reads one track chunk at the file's position (see smf_reader.cpp).
    // std::bad_alloc when memory runs out, which the reader turns into its
    // message.
    CTrackReadResult ReadTrack(CMidiContext& ctx, CMidiFile& file);

    // Removes every event from the tail; each leaves the selection first and
    // is then freed. The list is left without a block.
    void RemoveAllEvents(CMidiContext& ctx);

    // Moves the event at `handle` to its place in time order after its time
    // changed, keeping the end-of-track event last. An event moving forward
    // goes before other events of its tick, one moving backward after them.
    // Returns true when it moved.
    bool ResortEvent(CMidiContext& ctx, std::uint16_t handle);

    // Resolves overlaps of the note whose on-event is at `handle` with the
    // other notes of its pitch and channel, while the overlap switch is off.
    // Returns 22 when the note itself was removed, 19 when other notes
    // changed, 0 otherwise.
    int ResolveNoteOverlaps(CMidiContext& ctx, std::uint16_t handle);

    // Whether the events past the measures being deleted that hang from them
    // have been handed on already (a system's erase does so in one pass):
    // a measure event that goes then looks only at its own measure's events.
    bool FarEventsHandedOver() const { return m_bFarEventsHandedOver; }

private:
    // Frees every event (each leaving the selection first when `ctx` is
    // given) and empties the list at once.
    void DeleteEvents(CMidiContext* ctx);
    // A copy of an event the reader read, at the tail, a note paired by
    // `pairing`. Its handle; 0 when the list is full or the pairing refused
    // the note. std::bad_alloc when memory runs out.
    std::uint16_t AppendReadEvent(CMidiContext& ctx, const CMidiEvent& event,
                                  CNotePairing& pairing);

    CEventList m_Events;
    std::int8_t m_nNumber = 0;
    int m_nOrdinal = 0;
    std::uint16_t m_wFlags = 0;
    std::uint32_t m_dwChannelMask = 0;
    std::array<std::uint16_t, 16> m_awChannelMap{};
    std::array<std::uint32_t, 16> m_adwUseCount{};
    std::array<std::uint8_t, 16> m_abEditedCount{};
    std::array<std::uint16_t, 16> m_awVoicePairs{};
    std::uint16_t m_wVoicePairCount = 0;
    CKeyBoard m_KeyBoard;

    // The index over the measure events in list order, brought up to date
    // on the next lookup after the list changed: the few changed handles
    // the list noted are taken out and put back at their place, so that
    // building a track measure by measure stays linear; a rebuild from the
    // head when the list lost count of its changes.
    void UpdateMeasureIndex() const;
    void RebuildMeasureIndex() const;
    // Takes the measure event at `handle` out of the index, if it is there.
    void UnindexMeasure(std::uint16_t handle) const;
    // Puts the measure event at `handle` in after the indexed one before it.
    void IndexMeasure(std::uint16_t handle, CVoiceEvent* measure) const;
    // Numbers the indexed events from `from` on and packs their keys.
    void RenumberMeasures(std::size_t from) const;
    // The index of the first measure event whose packed key is `key` (or,
    // with `atOrAfter`, at least `key`); the index's size when none.
    std::size_t findPackedKey(std::uint32_t key, bool atOrAfter) const;
    mutable std::vector<CVoiceEvent*> m_aMeasureEvents;
    // The packed key of each indexed event (its ordinal counted over the
    // events before it), and the length of the index's leading run of
    // rising keys, where a key is found by halving; a score's mirror
    // usually rises throughout.
    mutable std::vector<std::uint32_t> m_adwMeasureKeys;
    mutable std::size_t m_nRisingKeys = 0;
    // The handle of each indexed event, and which handles are indexed (the
    // events of removed handles may be gone).
    mutable std::vector<std::uint16_t> m_awMeasureHandles;
    mutable std::vector<bool> m_abIndexed;
    mutable std::vector<std::uint16_t> m_awChanged;
    mutable std::uint32_t m_nMeasureIndexVersion = 0;
    mutable bool m_bMeasureIndexValid = false;
    bool m_bFarEventsHandedOver = false;
};
