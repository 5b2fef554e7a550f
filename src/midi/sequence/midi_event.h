#pragma once
// CMidiEvent: the base of every event of the song: the MIDI messages of a
// track (one class per status byte) and the notation-linked events of a
// score's hidden MIDI document.
//
// An event stores its time relative to a parent event (absolute when it has
// none), the slot of the track that holds it and its handle in that track's
// event list. The status byte doubles as the type code that every type test
// reads: 0x80..0x9F note, 0xA0..0xEF channel messages by high nibble, 0xF0
// system exclusive, 0xFF meta, 1 measure event, 4 and 5 span events, 6 value
// event.
//
// Tracks always hold clones: InsertInTrack and InsertCopy leave the event
// passed in with the caller. An event in a track belongs to the track; one
// that leaves it goes to an undo record or to whoever took it out, as a
// CMidiEventPtr.

#include "midi/sequence/midi_copyable.h"
#include "midi/sequence/midi_object.h"
#include "midi/sequence/parent_link.h"

#include <climits>
#include <cstdint>
#include <memory>

class CMidiEvent;
class CMidiTrack;

using CMidiEventPtr = std::unique_ptr<CMidiEvent>;

// Parameter columns of GetParam.
enum MidiParamColumn : int {
    kParamStatus = 0,
    kParamChannel = 1,
    kParamTime = 2,
    kParamDuration = 3,
    kParamData1 = 4,
    kParamData2 = 5,
};
// GetParam's answers for "no value" and "the value is a text".
inline constexpr std::int32_t kNoParam = INT_MAX;
inline constexpr std::int32_t kTextParam = 0x7FFFFFFE;

// MatchesFilter bits.
enum MidiFilterBit : int {
    kFilterNoteOn = 0,
    kFilterNoteOff = 1,
    kFilterControl = 2,
    kFilterMeta = 3,
    kFilterSysEx = 4,
    kFilterProgram = 5,
    kFilterPolyPressure = 6,
    kFilterChannelPressure = 7,
    kFilterPitchBend = 8,
    kFilterOther = 9,
};

class CMidiEvent : public CMidiCopyable<CMidiEvent, CMidiElement>
{
public:
    static constexpr int kNoTrack = 127;

    explicit CMidiEvent(std::uint8_t status = 0) : m_bStatus(status) {}
    // The display items views attached are kept apart from the event, by
    // its address: a copy is attached to no view, and an assignment keeps
    // the items attached to the event assigned to.
    CMidiEvent(const CMidiEvent& other) = default;
    CMidiEvent& operator=(const CMidiEvent&) = default;
    // Forgets the display items attached to it.
    ~CMidiEvent() override;

    // --- CMidiObject and CMidiElement ---------------------------------
    // Clone, for an event: a copy of the same class.
    CMidiEventPtr CloneEvent() const;

    int GetTrackNumber() const override { return m_nTrackSlot; }
    std::uint16_t GetHandle(int /*flag*/) const override { return m_wHandle; }
    std::uint16_t GetNextHandle(CMidiContext& ctx) const override;
    std::uint16_t GetPrevHandle(CMidiContext& ctx) const override;
    // The event at `handle` of a track of the context's sequence; a track
    // number outside the track arrays raises std::out_of_range.
    CMidiEvent* EventAt(CMidiContext& ctx, int track, std::uint16_t handle) const override;
    CMidiRange GetTimeRange() const override;

    // --- Undo of the records of this event --------------------------
    // Change: brings back the state that `record` saved, keeping the event's
    // display items and moving it back after the recorded previous handle.
    // 0 when the saved state is not of this class, the event is in no track
    // or memory for the copy runs out.
    int UndoChange(CMidiContext& ctx, const CMidiEditCommand& record);
    // Insertion: takes the event out of its track and hands it over; null
    // when its track does not hold it.
    CMidiEventPtr UndoInsert(CMidiContext& ctx);
    // Deletion: puts `event`, which `record` held, back into its track under
    // its old handle, after the recorded previous handle. Returns it back
    // when it cannot go (its track is gone, or the handle is in use).
    static CMidiEventPtr UndoDelete(CMidiContext& ctx, const CMidiEditCommand& record,
                                    CMidiEventPtr event);

    int GetTrackSlot() const override { return static_cast<std::uint8_t>(m_nTrackSlot); }
    std::uint32_t GetPlayMessage(CMidiContext& ctx, int direction) const override;
    // True when the status equals the message's high nibble.
    bool SetFromMessage(std::uint32_t message) override;
    bool IsSelected() const override { return m_wSelHandle != 0; }

    // When selected, drops the event from the selection list.
    void OnRemove(CMidiContext& ctx) override;
    void DetachView(CEventViewItem* item) override;

    // --- The event's own operations -----------------------------------
    virtual int GetSourceId() const { return 255; }
    // Selects or deselects the event (see the .cpp for the edit range rule).
    virtual void Select(CMidiContext& ctx, bool on, bool notify, const void* view);
    // After a clone: forgets display items and selection, leaves the parent
    // keeping the absolute time and bar. Returns the new bar offset.
    virtual int ResetLinks(CMidiContext& ctx);
    // Sends a hint about this event; any hint but 21 marks the document
    // modified.
    virtual void NotifyEvent(CMidiContext& ctx, int hint, const void* view, int value);
    // Takes the event out of `track` (or its own) and hands it to the undo
    // list. Returns the event when the undo list did not take it (its undo
    // switch is off, or no memory): the caller lets it go. Null, and nothing
    // done, for an event that the track does not hold. The event must not be
    // used after the call unless the undo list took it.
    virtual CMidiEventPtr Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                 const void* view);
    // Reads the body after the delta time and status (the status in the low
    // byte of `statusWord`). False refuses the event; read errors are caught.
    virtual bool ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta);
    // Writes delta time, status and body; `lastStatus` and `lastTime` carry
    // running status and time between events of a chunk, `shift` is
    // subtracted from the event's time, `verse` picks a lyric syllable.
    virtual bool WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                           std::int32_t& lastTime, std::int32_t shift, int verse) const;
    virtual bool IsEndOfTrack() const { return false; }
    // Links a clone into the track list: with `after`, after `handle` (the
    // head for 0 or 0xFFFF); without, before it (the tail for 0 or 0xFFFF).
    // Returns the clone's handle, 0 when nothing was inserted.
    virtual std::uint16_t InsertCopy(CMidiContext& ctx, CMidiTrack& track, bool after,
                                     std::uint16_t handle) const;
    virtual void OnInserted(CMidiContext& /*ctx*/, CMidiTrack& /*track*/) {}
    virtual void OnRemoved(CMidiContext& /*ctx*/, CMidiTrack& /*track*/) {}
    // The handle of the last event of the same kind at or before
    // `targetTime` (forward) or the earliest at or after it (backward).
    virtual std::uint16_t FindSame(CMidiContext& ctx, CMidiTrack& track, bool forward, bool exact,
                                   std::int32_t targetTime, std::uint16_t hint) const;
    // Inserts a clone in time order (the event's time offset is its tick);
    // with `replace` an event of the same kind at that tick takes the new
    // contents instead. Returns the handle, 0 when nothing was inserted.
    virtual std::uint16_t InsertInTrack(CMidiContext& ctx, CMidiTrack& track, bool forward,
                                        bool replace, std::uint16_t hint, std::int32_t extra,
                                        bool select, bool notify);
    // Inserts a clone among the measure events of a score's hidden document:
    // at its time, ordered by the key of the measure it hangs from, and then
    // hung from the measure event before it (measure_event.cpp). Returns the
    // handle, 0 when nothing was inserted.
    virtual std::uint16_t InsertVoiceOrdered(CMidiContext& ctx, CMidiTrack& track);

    virtual int GetChannel() const { return 16; }
    virtual std::uint16_t GetChannelMapEntry(CMidiContext& /*ctx*/) const { return 0x0FFF; }
    virtual void SetChannel(CMidiContext& /*ctx*/, int /*channel*/) {}

    // Note accessors.
    virtual int GetPitch() const { return 0; }
    virtual void SetPitch(int /*pitch*/) {}
    virtual int GetVelocity() const { return 0; }
    virtual void SetVelocity(int /*velocity*/) {}
    virtual int GetBaseVelocity() const { return 0; }
    virtual void SetBaseVelocity(int /*velocity*/) {}
    virtual std::int32_t GetDuration(CMidiContext& /*ctx*/) const { return 0; }
    virtual std::int32_t GetTiedDuration(CMidiContext& /*ctx*/) const { return 0; }
    virtual void SetDuration(CMidiContext& /*ctx*/, std::int32_t /*duration*/) {}
    virtual void SetOn(bool /*on*/) {}

    // Data accessors of system exclusive and meta events.
    virtual bool AllocateData(std::uint32_t /*length*/) { return false; }
    virtual std::uint32_t GetDataLength() const { return 0; }
    virtual std::uint8_t* GetData() const { return nullptr; }
    virtual void ReleaseData() {}
    virtual void FreeData() {}
    virtual const std::uint8_t* GetDataBlock() const { return nullptr; }

    virtual int ApplyRamp(CMidiContext& /*ctx*/, int /*tag*/, bool /*undo*/) { return 0; }
    // Tempo, time and key signature values; false for other events. Each
    // out pointer may be null.
    virtual bool GetTimingValues(CMidiContext& /*ctx*/, std::int32_t* /*time*/,
                                 std::uint32_t* /*tempo*/, int* /*numerator*/,
                                 int* /*denominatorPower*/, int* /*key*/, bool* /*minor*/) const
    {
        return false;
    }
    virtual std::uint16_t GetIdWord() const { return 0; }
    virtual void SetIdWord(std::uint16_t /*id*/) {}
    virtual int IsStatus(CMidiContext& /*ctx*/) const { return m_bStatus >> 7; }

    // Class tests.
    virtual bool IsNote() const { return false; }
    virtual bool IsNoteOn() const { return false; }
    virtual bool IsNoteOff() const { return false; }
    virtual bool IsSpan() const { return false; }
    virtual bool IsSpanStart() const { return false; }
    virtual bool IsSpanEnd() const { return false; }
    virtual void SetTied(bool /*tied*/) {}
    virtual bool IsTied() const { return false; }
    virtual bool IsAccented() const { return false; }
    virtual bool IsController(int /*number*/) const { return false; }
    virtual bool MatchesFilter(std::uint32_t mask) const;

    // Meta tests.
    virtual int GetMetaClass() const { return 0; }
    virtual bool IsHeaderMeta() const { return false; }
    virtual bool IsEndOfTrackMeta() const { return false; }
    virtual bool IsTempoOrTimeSig() const { return false; }
    virtual bool IsVoiceEvent() const { return false; }

    // Partners of notes and spans. A note names its partner by its handle
    // in the note's track, found through the context.
    virtual CMidiEvent* GetOffEvent(CMidiContext& /*ctx*/) const { return nullptr; }
    virtual CMidiEvent* GetOnEvent(CMidiContext& /*ctx*/) const { return nullptr; }
    virtual CMidiEvent* GetPartner(CMidiContext& /*ctx*/) const { return nullptr; }
    virtual void SetPartner(CMidiEvent* /*partner*/) {}

    virtual bool IsSameKind(const CMidiEvent& /*other*/) const { return false; }
    // One numbered value: 0 status, 1 channel, 2 time, 3 duration, 4 and 5
    // the first two data values, 6..9 further data; kNoParam when none.
    virtual std::int32_t GetParam(CMidiContext& ctx, int column) const;
    virtual int GetParamCount() const { return 5; }
    virtual std::int32_t GetCachedTime() const { return INT_MAX; }
    // Hangs the event from `parent` (null: none). With `recordChange` the
    // change is recorded first; with `keepPosition` the absolute time and
    // bar stay as they were.
    virtual void SetParent(CMidiContext& ctx, CMidiEvent* parent, bool recordChange,
                           bool keepPosition);
    // The event's time for display and lookups; notes answer the time of the
    // note that starts their tie chain.
    virtual std::int32_t GetTime(CMidiContext& /*ctx*/) const { return GetAbsoluteTime(); }
    // The score position key of the measure the event hangs from; false and
    // -1 bytes without a parent.
    virtual bool GetPositionKey(std::uint8_t key[4]) const;
    virtual void SetPositionKey(const std::uint8_t key[4]);
    virtual int GetKeyScorePart() const { return 0; }
    virtual int GetKeyPage() const { return 0; }
    virtual int GetKeySystem() const { return 0; }
    virtual int GetKeyStaff() const { return 0; }
    // The track that holds the event; null for slot 127.
    virtual CMidiTrack* GetTrack(CMidiContext& ctx) const;
    virtual bool IsProgram() const { return false; }

    // --- Plain accessors ------------------------------------------------
    std::uint8_t GetStatus() const { return m_bStatus; }
    std::int32_t GetTimeOffset() const { return m_nTimeOffset; }
    void SetTimeOffset(std::int32_t offset) { m_nTimeOffset = offset; }
    CMidiEvent* GetParent() const { return m_Parent.GetParent(); }
    std::int16_t GetBarOffset() const { return m_nBarOffset; }
    void SetBarOffset(std::int16_t offset) { m_nBarOffset = offset; }
    std::uint16_t GetSelectionHandle() const { return m_wSelHandle; }
    void SetHandle(std::uint16_t handle) { m_wHandle = handle; }
    void SetTrackSlot(int slot) { m_nTrackSlot = static_cast<std::int8_t>(slot); }
    // For a copy about to enter a track: it is not in the selection.
    void ForgetSelection() { m_wSelHandle = 0; }
    CEventViewItem* GetAttachedItems() const;
    // Puts a display item at the front of the attached items.
    void AttachView(CEventViewItem* item);
    // Forgets every attached display item (the views own them).
    void DetachAllViews();

    // The parent's absolute time (0 without a parent), and base + offset.
    std::int32_t GetBaseTime() const;
    std::int32_t GetAbsoluteTime() const { return GetBaseTime() + m_nTimeOffset; }
    std::int16_t GetBaseBar() const;
    std::int16_t GetBar() const { return static_cast<std::int16_t>(GetBaseBar() + m_nBarOffset); }
    void SetBar(int bar) { m_nBarOffset = static_cast<std::int16_t>(bar - GetBaseBar()); }

    // Moves the event to `tick` (clamped at 0), relative to its parent, and
    // extends the song length when the tick lies beyond it.
    void SetTime(CMidiContext& ctx, std::int32_t tick);
    // Asks the event's track to move it to its place in time order; false
    // when the event is in no track.
    bool Resort(CMidiContext& ctx);

protected:
    friend class CMidiSequence;
    friend class CMidiTrack;

    // Writes the delta time to `lastTime` and moves `lastTime` on. An event
    // earlier than the last one written goes out with delta 0, since a file
    // cannot hold a negative delta.
    void WriteDeltaTime(CMidiFile& file, std::int32_t& lastTime, std::int32_t shift) const;

    // Whether the track list holds this very event at its handle.
    bool IsLinkedIn(const CMidiTrack& track) const;
    // Takes over the contents of `source` (same class) as a replacement:
    // keeps this event's track slot, handles, bar offset, display items and
    // parent, with the absolute time of `source`.
    void TakeContentsOf(CMidiContext& ctx, const CMidiEvent& source);
    // Puts the event back into the selection after CopyFrom brought back a
    // saved state: clears the copied selection handle and selects again when
    // the saved state was selected.
    void ReselectAfterRestore(CMidiContext& ctx, bool wasSelected);

    // A large song holds a million events: the fields go in the order that
    // leaves no gaps, and the classes below fill the four bytes at the end.
    // The parent's word also holds a handle of the class's own (a note's
    // partner).
    CParentLink m_Parent;
    std::int32_t m_nTimeOffset = 0;
    std::uint8_t m_bStatus = 0;
    std::int8_t m_nTrackSlot = kNoTrack;
    std::uint16_t m_wHandle = 0;
    std::uint16_t m_wSelHandle = 0;
    std::int16_t m_nBarOffset = 0;
};

// Type tests: the event itself when the test holds, else null (null for null).
class CNoteEvent;
class CControlEvent;
class CProgramEvent;
class CMetaEvent;
CNoteEvent* AsNoteEvent(CMidiEvent* event);
CControlEvent* AsControlEvent(CMidiEvent* event);
CProgramEvent* AsProgramEvent(CMidiEvent* event);
CMetaEvent* AsMetaEvent(CMidiEvent* event);
// Notation-linked events: the event when its type code matches.
CMidiEvent* AsVoiceEvent(CMidiEvent* event);
CMidiEvent* AsSpanEvent(CMidiEvent* event);
CMidiEvent* AsValueEvent(CMidiEvent* event);

// The handle of the event stored at `handle` of a track list: `handle` when
// the list holds an event there, else 0.
std::uint16_t FindHandle(const CMidiTrack& track, std::uint16_t handle);
