#pragma once
// Edit commands: every change to the events of a track can be recorded as an
// insertion, a deletion, a change (with a copy of the event as it was) or a
// class-specific change, bracketed into groups. Undoing the last step of a
// list restores the tracks, records the opposite commands into another list
// when one is given, and tells the views what changed.

#include "midi/sequence/event_list.h"
#include "midi/sequence/midi_object.h"

#include <cstdint>
#include <memory>
#include <vector>

enum MidiEditKind : std::int32_t {
    kEditInserted = 1,
    kEditDeleted = 2,
    kEditChanged = 3,
    kEditCustom = 4,
    kEditGroupBegin = 5,
    kEditGroupEnd = 6,
};

// Group flag: the group changed timing, so undoing it refits the measures.
inline constexpr std::uint16_t kEditGroupTiming = 0x1;

class CMidiEditCommand : public CMidiObject
{
public:
    CMidiEditCommand() = default;
    CMidiEditCommand(std::int32_t kind, const CMidiEditPlace& place);

    // Records are made and freed by their list, never copied.
    std::size_t GetObjectSize() const override { return sizeof(CMidiEditCommand); }

    bool IsGroupMarker() const { return m_nKind == kEditGroupBegin || m_nKind == kEditGroupEnd; }
    // The object of the record: the live event of an insertion, the object
    // the record holds for the other kinds; null for a group marker, and once
    // an undo took the held object back.
    CMidiObject* GetObject() const { return m_pHeld != nullptr ? m_pHeld.get() : m_pLive; }

    std::int32_t m_nKind = 0;
    // The event's track number; -1 for custom records and group markers.
    std::int32_t m_nTrack = -1;
    std::uint16_t m_wHandle = 0;
    std::uint16_t m_wPrevHandle = 0;
    std::uint16_t m_wNextHandle = 0;
    // Inserted: the live event, which its track owns.
    CMidiObject* m_pLive = nullptr;
    // Deleted: the removed event. Changed: a copy made before the change.
    // Custom: a copy of the object whose undo it is.
    CMidiObjectPtr m_pHeld;
    // The flags word of a group marker.
    std::uint16_t m_wFlags = 0;
};

// The records of one list, which it owns: undo steps, or redo steps.
class CMidiEditList
{
public:
    CMidiEditList() = default;
    ~CMidiEditList();
    CMidiEditList(const CMidiEditList&) = delete;
    CMidiEditList& operator=(const CMidiEditList&) = delete;

    // Appends a record of an insertion, referring to `live`. Returns its list
    // handle, 0 when the record could not be made or the list is full.
    std::uint16_t AppendInsertion(CMidiObject* live, const CMidiEditPlace& place);
    // Appends a record of `kind` (deleted, changed or custom) that takes
    // `object` over. Returns `object` back when the record could not be made
    // or the list is full; null when the record holds it.
    CMidiObjectPtr AppendHeld(std::int32_t kind, CMidiObjectPtr object,
                              const CMidiEditPlace& place);
    // Appends a group marker (begin or end) with its flags word; returns its
    // handle, 0 when it could not be made.
    std::uint16_t AppendMarker(std::int32_t kind, std::uint16_t flags);
    // Unlinks the last record and hands it over; null when the list is empty.
    std::unique_ptr<CMidiEditCommand> TakeTail();
    // Frees every record (and what they hold) and the list's block.
    void Clear();

    // The records in order, for walks; the list alone adds and removes them.
    const CEventList& List() const { return m_List; }
    bool IsEmpty() const { return m_List.IsEmpty(); }
    CMidiEditCommand* GetTail() const
    {
        return static_cast<CMidiEditCommand*>(m_List.GetTailItem());
    }
    // The records from head to tail.
    std::vector<CMidiEditCommand*> Records() const;

    // The result of the last undo step, emptied after its hints were sent.
    std::vector<CMidiEvent*> m_aReinserted;
    std::vector<CMidiEvent*> m_aRemoved;
    std::vector<CMidiEvent*> m_aChanged;
    std::vector<CMidiRange> m_aChangedRanges;
    std::vector<int> m_aNameTracks;

private:
    // Links a record at the tail; 0 (and the record freed) when the list is
    // full.
    std::uint16_t Append(std::unique_ptr<CMidiEditCommand> record);

    CEventList m_List;
};

// The record hooks of the objects (CMidiObject::RecordChange and the
// others) go through these two; each does nothing while the document's undo
// switch is off. The record goes into `list`, or into the document's undo
// list when `list` is null, after which the redo list is cleared.
// An insertion: the record refers to the live object `live` at `place`.
// Returns the record's handle, 0 when none was made.
std::uint16_t RecordInsertion(CMidiContext& ctx, CMidiEditList* list, CMidiObject* live,
                              const CMidiEditPlace& place);
// A record of `kind` (deleted, changed or custom) that takes `object` over,
// noting `place` (for a deletion, where the object stood before it left its
// list). Returns `object` back when no record took it.
CMidiObjectPtr RecordHeldObject(CMidiContext& ctx, CMidiEditList* list, std::int32_t kind,
                                const CMidiEditPlace& place, CMidiObjectPtr object);

// Appends a group begin whose flags word is the low 16 bits of `flags`;
// returns its handle.
std::uint16_t RecordGroupBegin(CMidiEditList* list, std::uint32_t flags);
// Appends a group end and returns its handle. A group that holds no record of
// kinds 1..4 (only markers and empty inner groups) is removed whole and 0 is
// returned.
std::uint16_t RecordGroupEnd(CMidiEditList* list, std::uint32_t flags);

// Bracket a compound change while the document's undo switch is on: into
// `list`, or into the undo list after clearing the redo list when `list` is
// null. Return the marker's handle; 0 while the switch is off.
std::uint16_t BeginEditGroup(CMidiContext& ctx, CMidiEditList* list, std::uint32_t value);
std::uint16_t EndEditGroup(CMidiContext& ctx, CMidiEditList* list, std::uint32_t value);

// Frees every record of the list and the objects the records hold.
void ClearEditList(CMidiEditList* list);

// Applies the inverse of one record. Returns 0 when the event of an insertion
// or change record is no longer in its track, else 1.
int UndoCommand(CMidiContext& ctx, CMidiEditCommand& record, CMidiEditList* result,
                CMidiEditList* opposite);

// Undoes the last step of `list` (a whole group, or a single record outside
// any group), recording the opposite step into `opposite` when given, and
// sends the hints. Returns 0 when the list is empty, else 1.
int UndoGroup(CMidiContext& ctx, CMidiEditList* list, CMidiEditList* opposite);
