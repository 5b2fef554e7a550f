#include "midi/sequence/edit_command.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>

CMidiEditCommand::CMidiEditCommand(std::int32_t kind, CMidiObject* object, std::int32_t track,
                                   std::uint16_t handle, std::uint16_t prev, std::uint16_t next)
    : m_nKind(kind), m_nTrack(track), m_wHandle(handle), m_wPrevHandle(prev), m_wNextHandle(next),
      m_pObject(object)
{
}

CMidiEditList::~CMidiEditList()
{
    ClearEditList(this);
}

std::uint16_t CMidiEditList::Append(std::int32_t kind, CMidiObject* object, std::int32_t track,
                                    std::uint16_t handle, std::uint16_t prev, std::uint16_t next)
{
    const CMidiEditCommand record(kind, object, track, handle, prev, next);
    auto* copy = static_cast<CMidiEditCommand*>(record.Clone());
    if (copy == nullptr)
        return 0;
    const std::uint16_t h = m_List.AddTail(copy);
    if (h == 0)
        copy->FreeRecord();
    return h;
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

std::uint16_t appendMarker(CMidiEditList* list, std::int32_t kind, std::uint32_t flags)
{
    if (list == nullptr)
        return 0;
    CMidiEditCommand marker(kind, nullptr, -1, 0, 0, 0);
    marker.m_wFlags = static_cast<std::uint16_t>(flags);
    auto* copy = static_cast<CMidiEditCommand*>(marker.Clone());
    if (copy == nullptr)
        return 0;
    const std::uint16_t h = list->List().AddTail(copy);
    if (h == 0)
        copy->FreeRecord();
    return h;
}

void freeRecord(CMidiEditCommand* record)
{
    if (record->m_nKind == kEditDeleted || record->m_nKind == kEditChanged ||
        record->m_nKind == kEditCustom) {
        if (record->m_pObject != nullptr)
            record->m_pObject->FreeRecord();
    }
    record->FreeRecord();
}

} // namespace

std::uint16_t RecordGroupBegin(CMidiEditList* list, std::uint32_t flags)
{
    return appendMarker(list, kEditGroupBegin, flags);
}

std::uint16_t RecordGroupEnd(CMidiEditList* list, std::uint32_t flags)
{
    const std::uint16_t end = appendMarker(list, kEditGroupEnd, flags);
    if (end == 0)
        return 0;
    // Look back to the matching begin; a group without any change is of no
    // use to undo and goes whole, markers and empty inner groups alike.
    CEventList& records = list->List();
    int depth = 0;
    bool hasChange = false;
    std::uint16_t h = end;
    while (auto* record = static_cast<CMidiEditCommand*>(records.Step(h, false))) {
        if (record->m_nKind == kEditGroupEnd) {
            ++depth;
        } else if (record->m_nKind == kEditGroupBegin) {
            if (--depth == 0) {
                if (hasChange)
                    return end;
                CMidiEditCommand* removed = nullptr;
                do {
                    removed = static_cast<CMidiEditCommand*>(records.RemoveTail());
                    freeRecord(removed);
                } while (removed != record);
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
    while (auto* record = static_cast<CMidiEditCommand*>(list->m_List.RemoveTail()))
        freeRecord(record);
    list->m_List.RemoveAll();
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
        if (event == nullptr || static_cast<CMidiObject*>(event) != record.m_pObject)
            return 0;
        const bool taken = opposite != nullptr && event->RecordDelete(ctx, opposite) != nullptr;
        noteNameTrack(result, *event);
        event->UndoInsert(ctx, record);
        if (taken && result != nullptr)
            result->m_aRemoved.push_back(event);
        // Nobody else holds the event now that it left its track; its
        // partner must not reach it any more.
        if (!taken) {
            CMidiEvent* partner = event->GetPartner();
            if (partner != nullptr && partner->GetPartner() == event)
                partner->SetPartner(nullptr);
            event->FreeRecord();
        }
        return 1;
    }
    case kEditChanged: {
        CMidiEvent* event = liveEvent(ctx, record);
        if (event == nullptr || record.m_pObject == nullptr ||
            typeid(*event) != typeid(*record.m_pObject))
            return 0;
        const CMidiRange range = event->GetTimeRange();
        const bool recorded = opposite != nullptr && event->RecordChange(ctx, opposite) != nullptr;
        if (event->UndoChange(ctx, record) == 0)
            return 0;
        record.m_pObject = nullptr;
        noteNameTrack(result, *event);
        if (recorded && result != nullptr) {
            result->m_aChanged.push_back(event);
            if (!range.IsEmpty())
                result->m_aChangedRanges.push_back(range);
        }
        return 1;
    }
    case kEditDeleted: {
        auto* event = dynamic_cast<CMidiEvent*>(record.m_pObject);
        if (event == nullptr)
            return 1;
        if (event->UndoDelete(ctx, record) == 0) {
            // It cannot go back; the record still owns it and frees it.
            return 1;
        }
        record.m_pObject = nullptr;
        const bool recorded = opposite != nullptr && event->RecordInsert(ctx, opposite) != nullptr;
        noteNameTrack(result, *event);
        if (recorded && result != nullptr)
            result->m_aReinserted.push_back(event);
        return 1;
    }
    case kEditCustom: {
        CMidiObject* object = record.m_pObject;
        if (object == nullptr)
            return 1;
        object->UndoCustom(ctx, record);
        record.m_pObject = nullptr;
        if (opposite == nullptr || object->RecordCustom(ctx, opposite) == nullptr)
            object->FreeRecord();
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
    CEventList& records = list->List();

    // Count the records of the last step: the tail always, and further back
    // while a group is open.
    int count = 0;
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
    const int hintTrack = mixed || commonTrack == -1 ? 127 : (commonTrack & 0xFF);

    list->m_aReinserted.clear();
    list->m_aRemoved.clear();
    list->m_aChanged.clear();
    list->m_aChangedRanges.clear();
    list->m_aNameTracks.clear();

    if (opposite != nullptr)
        RecordGroupBegin(opposite, flags);
    // Every record of the step is undone, a single record outside any group
    // included; the group markers undo to nothing.
    for (int i = 0; i < count; ++i) {
        auto* record = static_cast<CMidiEditCommand*>(records.RemoveTail());
        if (record == nullptr)
            break;
        UndoCommand(ctx, *record, list, opposite);
        freeRecord(record);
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
