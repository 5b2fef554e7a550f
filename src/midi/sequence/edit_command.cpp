/*
 * Keeps undo and redo steps as lists of records and plays the last step backwards. An edit adds
 * records through RecordInsertion and RecordHeldObject, optionally between BeginEditGroup and
 * EndEditGroup; UndoGroup later pops them from the tail, hands them one by one to UndoCommand and
 * sends the collected results as hints. Undoing records its own inverse into the opposite list, so
 * the same function can undo that list in turn. A deleted event belongs to its record while it is
 * out of the track, whereas an inserted event stays with the track and the record only points at
 * it.
 */
#include "midi/sequence/edit_command.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

CMidiEditCommand::CMidiEditCommand(std::int32_t kind, const CMidiEditPlace& place)
    : m_nKind(kind), m_nTrack(place.nTrack), m_wHandle(place.wHandle),
      m_wPrevHandle(place.wPrevHandle), m_wNextHandle(place.wNextHandle)
{
}

CMidiEditList::~CMidiEditList()
{
    ClearEditList(this);
}

std::uint16_t CMidiEditList::Append(std::unique_ptr<CMidiEditCommand> record)
{
    if (record == nullptr)
        return 0;
    // AddTail gets a borrowed pointer, so when it returns 0 the unique_ptr still owns the record
    // and frees it on return.
    const std::uint16_t h = m_List.AddTail(record.get());
    if (h != 0)
        record.release(); // the list holds it now
    return h;
}

std::uint16_t CMidiEditList::AppendInsertion(CMidiObject* live, const CMidiEditPlace& place)
{
    auto record = MakeMidiObject<CMidiEditCommand>(kEditInserted, place);
    if (record == nullptr)
        return 0;
    // A plain pointer: freeing the record leaves the event alone, and the event can be gone while
    // the record still names it, so undo only compares this address.
    record->m_pLive = live;
    return Append(std::move(record));
}

CMidiObjectPtr CMidiEditList::AppendHeld(std::int32_t kind, CMidiObjectPtr object,
                                         const CMidiEditPlace& place)
{
    auto record = MakeMidiObject<CMidiEditCommand>(kind, place);
    if (record == nullptr)
        return object;
    CMidiEditCommand& linked = *record;
    // Linked empty, so that a full list leaves `object` with the caller.
    if (Append(std::move(record)) == 0)
        return object;
    linked.m_pHeld = std::move(object);
    return nullptr;
}

std::uint16_t CMidiEditList::AppendMarker(std::int32_t kind, std::uint16_t flags)
{
    auto record = MakeMidiObject<CMidiEditCommand>(kind, CMidiEditPlace());
    if (record == nullptr)
        return 0;
    record->m_wFlags = flags;
    return Append(std::move(record));
}

std::unique_ptr<CMidiEditCommand> CMidiEditList::TakeTail()
{
    return std::unique_ptr<CMidiEditCommand>(static_cast<CMidiEditCommand*>(m_List.RemoveTail()));
}

void CMidiEditList::Clear()
{
    while (TakeTail() != nullptr) {
    }
    m_List.RemoveAll();
}

std::vector<CMidiEditCommand*> CMidiEditList::Records() const
{
    std::vector<CMidiEditCommand*> records;
    std::uint16_t h = m_List.GetHead();
    while (auto* record = static_cast<CMidiEditCommand*>(m_List.Step(h, true)))
        records.push_back(record);
    return records;
}

namespace
{

// The list a record of the document goes to: `list`, or the undo list.
CMidiEditList& recordList(CMidiContext& ctx, CMidiEditList* list)
{
    return list != nullptr ? *list : ctx.GetSequence().GetUndoList();
}

// A new step in the undo list: the steps undone before can no longer be
// redone.
void recorded(CMidiContext& ctx, const CMidiEditList* list)
{
    // An undo passes its opposite list explicitly and so skips this; otherwise it would wipe the
    // redo steps it is just writing.
    if (list == nullptr)
        ClearEditList(&ctx.GetSequence().GetRedoList());
}

} // namespace

std::uint16_t RecordInsertion(CMidiContext& ctx, CMidiEditList* list, CMidiObject* live,
                              const CMidiEditPlace& place)
{
    if (!ctx.m_bEditRecording || live == nullptr)
        return 0;
    const std::uint16_t h = recordList(ctx, list).AppendInsertion(live, place);
    if (h != 0)
        recorded(ctx, list);
    return h;
}

CMidiObjectPtr RecordHeldObject(CMidiContext& ctx, CMidiEditList* list, std::int32_t kind,
                                const CMidiEditPlace& place, CMidiObjectPtr object)
{
    if (!ctx.m_bEditRecording || object == nullptr)
        return object;
    // A null result means the record took the object, and only then is the redo list dropped; a
    // refused object goes back to the caller, who still owns it.
    object = recordList(ctx, list).AppendHeld(kind, std::move(object), place);
    if (object == nullptr)
        recorded(ctx, list);
    return object;
}

std::uint16_t RecordGroupBegin(CMidiEditList* list, std::uint32_t flags)
{
    return list != nullptr ? list->AppendMarker(kEditGroupBegin, static_cast<std::uint16_t>(flags))
                           : 0;
}

std::uint16_t RecordGroupEnd(CMidiEditList* list, std::uint32_t flags)
{
    if (list == nullptr)
        return 0;
    const std::uint16_t end = list->AppendMarker(kEditGroupEnd, static_cast<std::uint16_t>(flags));
    if (end == 0)
        return 0;
    // Look back to the matching begin; a group without any change is of no
    // use to undo and goes whole, markers and empty inner groups alike.
    const CEventList& records = list->List();
    int depth = 0;
    bool hasChange = false;
    // The walk starts on the marker just added, which brings depth to 1; the begin that brings it
    // back to 0 is its match. With Begin, Begin, Inserted, End, End the inner begin only lowers
    // depth from 2 to 1 and the walk goes on.
    std::uint16_t h = end;
    while (auto* record = static_cast<CMidiEditCommand*>(records.Step(h, false))) {
        if (record->m_nKind == kEditGroupEnd) {
            ++depth;
        } else if (record->m_nKind == kEditGroupBegin) {
            if (--depth == 0) {
                if (hasChange)
                    return end;
                // Pops and frees from the tail up to and including the begin; `record` serves only
                // as an address here, since the last pass frees it.
                while (list->TakeTail().get() != record) {
                }
                return 0;
            }
        } else {
            hasChange = true;
        }
    }
    return end;
}

std::uint16_t BeginEditGroup(CMidiContext& ctx, CMidiEditList* list, std::uint32_t value)
{
    if (!ctx.m_bEditRecording)
        return 0;
    CMidiSequence& sequence = ctx.GetSequence();
    if (list == nullptr) {
        ClearEditList(&sequence.GetRedoList());
        list = &sequence.GetUndoList();
    }
    return RecordGroupBegin(list, value);
}

std::uint16_t EndEditGroup(CMidiContext& ctx, CMidiEditList* list, std::uint32_t value)
{
    if (!ctx.m_bEditRecording)
        return 0;
    CMidiSequence& sequence = ctx.GetSequence();
    if (list == nullptr) {
        ClearEditList(&sequence.GetRedoList());
        list = &sequence.GetUndoList();
    }
    return RecordGroupEnd(list, value);
}

void ClearEditList(CMidiEditList* list)
{
    if (list == nullptr)
        return;
    list->Clear();
}

namespace
{

// The live event at the place of an insertion or change record, null when
// there is none. The record's own object is not touched: an insertion record
// refers to an event that may have left the song unrecorded.
CMidiEvent* liveEvent(CMidiContext& ctx, const CMidiEditCommand& record)
{
    try {
        const CMidiTrack* track =
            ctx.GetSequence().GetTrackBySlot(static_cast<std::uint8_t>(record.m_nTrack));
        return track != nullptr ? track->EventAt(record.m_wHandle) : nullptr;
    } catch (const std::out_of_range&) {
        // The track itself is gone.
        return nullptr;
    }
}

void noteNameTrack(CMidiEditList* result, const CMidiEvent& event)
{
    // Meta type 0x03 is the track name in a Standard MIDI File. Each track number is listed once,
    // so several name edits in one step lead to a single rename hint.
    if (result == nullptr || !event.IsMetaType(0x03))
        return;
    const int track = event.GetTrackNumber();
    auto& tracks = result->m_aNameTracks;
    if (std::find(tracks.begin(), tracks.end(), track) == tracks.end())
        tracks.push_back(track);
}

} // namespace

int UndoCommand(CMidiContext& ctx, CMidiEditCommand& record, CMidiEditList* result,
                CMidiEditList* opposite)
{
    switch (record.m_nKind) {
    case kEditInserted: {
        CMidiEvent* event = liveEvent(ctx, record);
        // Finding some event at the handle is not enough: it must be the very object that was
        // inserted, or undo would remove a different one.
        if (event == nullptr || static_cast<CMidiObject*>(event) != record.GetObject())
            return 0;
        // Read while the event is still linked, because the deletion record needs its handle and
        // neighbours to put it back.
        const CMidiEditPlace place = event->GetEditPlace(ctx);
        noteNameTrack(result, *event);
        // A note's partner is found through its track: look while the event
        // is still there.
        CMidiEvent* partner = event->GetPartner(ctx);
        const bool partnerLinksBack = partner != nullptr && partner->GetPartner(ctx) == event;
        CMidiObjectPtr removed = event->UndoInsert(ctx);
        if (opposite != nullptr)
            removed = RecordHeldObject(ctx, opposite, kEditDeleted, place, std::move(removed));
        // Null after RecordHeldObject means the opposite list holds the event, so the pointer put
        // into m_aRemoved stays valid for the hint.
        if (removed == nullptr) {
            if (result != nullptr)
                result->m_aRemoved.push_back(event);
            return 1;
        }
        // Nobody holds the event now that it left its track, and it goes;
        // its partner must not reach it any more.
        if (partnerLinksBack)
            partner->SetPartner(nullptr);
        return 1;
    }
    case kEditChanged: {
        CMidiEvent* event = liveEvent(ctx, record);
        const CMidiObject* saved = record.GetObject();
        // The saved copy is applied only to an event of exactly the same class; a handle that now
        // leads to another kind of event counts as gone.
        if (event == nullptr || saved == nullptr || typeid(*event) != typeid(*saved))
            return 0;
        // Both this and the record below come before UndoChange: the range is where the event lay
        // until now, and RecordChange has to copy the state that the undo is about to overwrite.
        const CMidiRange range = event->GetTimeRange();
        const bool recorded = opposite != nullptr && event->RecordChange(ctx, opposite) != nullptr;
        if (event->UndoChange(ctx, record) == 0)
            return 0;
        noteNameTrack(result, *event);
        if (recorded && result != nullptr) {
            result->m_aChanged.push_back(event);
            if (!range.IsEmpty())
                result->m_aChangedRanges.push_back(range);
        }
        return 1;
    }
    case kEditDeleted: {
        CMidiEventPtr event = MidiObjectCast<CMidiEvent>(record.m_pHeld);
        if (event == nullptr)
            return 1;
        // The reference outlives the pointer: `event` is null once UndoDelete has put it back, yet
        // the restored event is still needed for the opposite record and the hints.
        CMidiEvent& restored = *event;
        event = CMidiEvent::UndoDelete(ctx, record, std::move(event));
        if (event != nullptr) {
            // It cannot go back; the record keeps it and frees it.
            record.m_pHeld = std::move(event);
            return 1;
        }
        const bool recorded = opposite != nullptr && restored.RecordInsert(ctx, opposite) != nullptr;
        noteNameTrack(result, restored);
        if (recorded && result != nullptr)
            result->m_aReinserted.push_back(&restored);
        return 1;
    }
    case kEditCustom: {
        CMidiObjectPtr object = std::move(record.m_pHeld);
        if (object == nullptr)
            return 1;
        object->UndoCustom(ctx, record);
        // The opposite list takes the object itself for the way back; without
        // one it goes.
        if (opposite != nullptr)
            RecordHeldObject(ctx, opposite, kEditCustom, CMidiEditPlace(), std::move(object));
        return 1;
    }
    default:
        return 1;
    }
}

int UndoGroup(CMidiContext& ctx, CMidiEditList* list, CMidiEditList* opposite)
{
    if (list == nullptr || list->IsEmpty())
        return 0;
    const CEventList& records = list->List();

    // Count the records of the last step: the tail always, and further back
    // while a group is open.
    int count = 0;
    // Walking back from the tail, an end opens a level and a begin closes it. Begin, Deleted,
    // Inserted, End gives a count of 4; a lone Inserted at the tail leaves depth at 0 and stops at
    // 1.
    int depth = 0;
    std::uint16_t flags = 0;
    int commonTrack = -1;
    bool mixed = false;
    std::uint16_t h = records.GetTail();
    while (auto* record = static_cast<CMidiEditCommand*>(records.Step(h, false))) {
        ++count;
        if (record->m_nKind == kEditGroupEnd) {
            ++depth;
            flags |= record->m_wFlags;
        } else if (record->m_nKind == kEditGroupBegin) {
            --depth;
            flags |= record->m_wFlags;
        } else if (record->m_nTrack != -1) {
            if (commonTrack == -1)
                commonTrack = record->m_nTrack;
            else if (commonTrack != record->m_nTrack)
                mixed = true;
        }
        if (depth <= 0)
            break;
    }
    // The hints name a track only when the records that carry a track number agree: track 2 alone
    // gives 2, tracks 2 and 5 give 127, and a step with no track number gives 127 as well.
    const int hintTrack = mixed || commonTrack == -1 ? 127 : (commonTrack & 0xFF);

    list->m_aReinserted.clear();
    list->m_aRemoved.clear();
    list->m_aChanged.clear();
    list->m_aChangedRanges.clear();
    list->m_aNameTracks.clear();

    // The whole step becomes one group in the opposite list, since inner markers undo to nothing.
    // It carries the combined flags, so a timing change refits the measures on the way back too.
    if (opposite != nullptr)
        RecordGroupBegin(opposite, flags);
    // Every record of the step is undone, a single record outside any group
    // included; the group markers undo to nothing.
    for (int i = 0; i < count; ++i) {
        // Newest first, because the handles and neighbours in a record describe the track as it
        // was at that change. The record leaves the list before it is applied and is freed at the
        // end of the pass.
        const std::unique_ptr<CMidiEditCommand> record = list->TakeTail();
        if (record == nullptr)
            break;
        UndoCommand(ctx, *record, list, opposite);
    }
    if (opposite != nullptr)
        RecordGroupEnd(opposite, flags);

    if (flags & kEditGroupTiming) {
        ctx.FitMeasuresToSongLength();
        CMidiHint hint;
        hint.nTrack = hintTrack;
        ctx.Notify(nullptr, kHintSongLength, &hint);
        ctx.NotifyControls(kControlSongLength, 0);
    }
    const auto send = [&](int hintCode, std::vector<CMidiEvent*>& events,
                          std::vector<CMidiRange>* ranges) {
        if (events.empty())
            return;
        CMidiHint hint;
        hint.nTrack = hintTrack;
        hint.aEvents = events;
        // There can be fewer ranges than events, since an empty time range is not added, so the
        // two must not be paired by index.
        if (ranges != nullptr)
            hint.aRanges = *ranges;
        ctx.Notify(nullptr, hintCode, &hint);
        events.clear();
        if (ranges != nullptr)
            ranges->clear();
    };
    send(kHintEventsInserted, list->m_aReinserted, nullptr);
    send(kHintEventsRemoved, list->m_aRemoved, nullptr);
    send(kHintEventMoved, list->m_aChanged, &list->m_aChangedRanges);

    CMidiSequence& sequence = ctx.GetSequence();
    for (int track : list->m_aNameTracks) {
        if ((track & 0xFF) == CMidiSequence::kNoTrack)
            continue;
        try {
            // A slot without a track may answer with null or with an exception; either way there
            // is no name to announce.
            if (sequence.GetTrackBySlot(track & 0xFF) == nullptr)
                continue;
        } catch (const std::out_of_range&) {
            continue;
        }
        CMidiHint hint;
        hint.nTrack = track & 0xFF;
        ctx.Notify(nullptr, kHintTrackRenamed, &hint);
        ctx.TrackNameChanged(track & 0xFF);
    }
    list->m_aNameTracks.clear();
    return 1;
}
