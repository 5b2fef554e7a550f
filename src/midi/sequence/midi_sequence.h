#pragma once
// CMidiSequence: the MIDI song of one document: its tracks, its selection and
// its undo and redo lists.
//
// Tracks live in two arrays: slots 0..126 index the track array; slots with
// bit 7 set address the extra track array (slot s is entry ~s, so 0xFF is
// entry 0); slot 127 means no track.

#include "midi/sequence/edit_command.h"
#include "midi/sequence/event_list.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/midi_track.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMidiSequence : public CMidiElement
{
public:
    static constexpr int kNoTrack = 127;

    CMidiSequence();
    ~CMidiSequence() override;
    CMidiSequence(const CMidiSequence&) = delete;
    CMidiSequence& operator=(const CMidiSequence&) = delete;

    std::size_t GetObjectSize() const override { return sizeof(CMidiSequence); }
    CMidiObject* Clone() const override { return nullptr; }
    void CopyFrom(CMidiObject* /*source*/, bool /*freeSource*/) override {}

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
    std::vector<std::unique_ptr<CMidiTrack>> m_aTracks;
    std::vector<std::unique_ptr<CMidiTrack>> m_aExtraTracks;
    CEventList m_Selection;
    CMidiEditList m_UndoList;
    CMidiEditList m_RedoList;
};
