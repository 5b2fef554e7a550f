/*
 * Carries the behaviour that song events share: their place in a track, their time, selection,
 * editing, undo, and reading and writing. An event knows its track by slot and its place by a
 * handle into that track's list, and stores its time as an offset from its parents, so most work
 * starts by resolving these. An edit takes the event out of the selection or unhooks it with
 * OnRemoved, changes the list or the fields, and hooks it up again with OnInserted. Undo records
 * are made along the way, and the undo methods use them to restore contents, handle and list
 * position.
 */
#include "midi/sequence/midi_event.h"

#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

namespace
{

// Ordering time of an event in a track: the end-of-track event counts as
// later than everything.
std::int32_t orderTime(const CMidiEvent& event)
{
    return event.IsEndOfTrack() ? INT_MAX : event.GetAbsoluteTime();
}

std::int32_t clampTime(std::int64_t t)
{
    // The upper bound stays one below INT_MAX, which orderTime gives to the end-of-track event, so
    // a real time never ties with it.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT_MIN, INT_MAX - 1));
}

bool isEndHandle(std::uint16_t handle)
{
    // Both values mean that no position was given; callers turn them into 0 or into the head or
    // tail of the list.
    return handle == 0 || handle == CEventList::kNoHandle;
}

// The first display item attached to each event that has any. Few events
// ever have one, and a pointer for them in every event took 8 bytes of each
// of a large song's million events. Made once and never destroyed, so that
// events freed while the program exits can still look. Used from the UI
// thread only, as the rest of the song.
std::unordered_map<const CMidiEvent*, CEventViewItem*>& attachedItems()
{
    static auto& items = *new std::unordered_map<const CMidiEvent*, CEventViewItem*>;
    return items;
}

} // namespace

CMidiEvent::~CMidiEvent()
{
    // The table is keyed by address, so an entry left behind would be taken for that of a later
    // event allocated at the same place.
    DetachAllViews();
}

CMidiEventPtr CMidiEvent::CloneEvent() const
{
    // A clone has this event's own class.
    return CMidiEventPtr(static_cast<CMidiEvent*>(Clone().release()));
}

CMidiTrack* CMidiEvent::GetTrack(CMidiContext& ctx) const
{
    if (m_nTrackSlot == kNoTrack)
        return nullptr;
    // A slot that the sequence rejects by throwing is answered like an event without a track.
    try {
        return ctx.GetSequence().GetTrackBySlot(static_cast<std::uint8_t>(m_nTrackSlot));
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

bool CMidiEvent::IsLinkedIn(const CMidiTrack& track) const
{
    // A handle alone proves nothing: InsertInTrack, for one, gives the source event the handle of
    // the event it overwrites. The track must hold this very object there.
    return m_wHandle != 0 && track.EventAt(m_wHandle) == this;
}

std::uint16_t CMidiEvent::GetNextHandle(CMidiContext& ctx) const
{
    const CMidiTrack* track = GetTrack(ctx);
    return track != nullptr ? track->GetEvents().GetNext(m_wHandle) : 0;
}

std::uint16_t CMidiEvent::GetPrevHandle(CMidiContext& ctx) const
{
    const CMidiTrack* track = GetTrack(ctx);
    return track != nullptr ? track->GetEvents().GetPrev(m_wHandle) : 0;
}

CMidiEvent* CMidiEvent::EventAt(CMidiContext& ctx, int track, std::uint16_t handle) const
{
    const CMidiTrack* t = ctx.GetSequence().GetTrackBySlot(static_cast<std::uint8_t>(track));
    return t != nullptr ? t->EventAt(handle) : nullptr;
}

CMidiRange CMidiEvent::GetTimeRange() const
{
    const std::int32_t t = GetAbsoluteTime();
    return {t, 0, t, 0};
}

std::uint32_t CMidiEvent::GetPlayMessage(CMidiContext& /*ctx*/, int /*direction*/) const
{
    return m_bStatus;
}

bool CMidiEvent::SetFromMessage(std::uint32_t message)
{
    // Changes nothing and only compares the status: an event with status 0x90 accepts a message
    // whose low byte is 0x93, as the channel bits are masked off.
    return m_bStatus == (message & 0xF0);
}

void CMidiEvent::OnRemove(CMidiContext& ctx)
{
    if (IsSelected())
        ctx.GetSequence().RemoveFromSelection(this);
}

CEventViewItem* CMidiEvent::GetAttachedItems() const
{
    const auto& items = attachedItems();
    if (items.empty())
        return nullptr;
    const auto found = items.find(this);
    return found != items.end() ? found->second : nullptr;
}

void CMidiEvent::AttachView(CEventViewItem* item)
{
    if (item == nullptr)
        return;
    // For a first item the lookup creates a null entry, which becomes the new item's pNext and
    // ends the chain. Later items are pushed in front.
    CEventViewItem*& first = attachedItems()[this];
    item->pNext = first;
    first = item;
}

void CMidiEvent::DetachView(CEventViewItem* item)
{
    auto& items = attachedItems();
    const auto found = items.find(this);
    if (found == items.end())
        return;
    // `link` points at the pointer that leads to the current item, at first the one in the table
    // itself, so the first item is unlinked in the same way as an inner one.
    for (CEventViewItem** link = &found->second; *link != nullptr; link = &(*link)->pNext) {
        if (*link == item) {
            *link = item->pNext;
            item->pNext = nullptr;
            break;
        }
    }
    // An entry without items is dropped, so that the table is empty again once nothing is attached
    // and lookups can stop early.
    if (found->second == nullptr)
        items.erase(found);
}

void CMidiEvent::DetachAllViews()
{
    auto& items = attachedItems();
    if (!items.empty())
        items.erase(this);
}

std::int32_t CMidiEvent::GetBaseTime() const
{
    // Summed in 64 bits and clamped once at the end, so that a deep chain of large offsets cannot
    // overflow on the way.
    std::int64_t t = 0;
    for (const CMidiEvent* p = GetParent(); p != nullptr; p = p->GetParent())
        t += p->m_nTimeOffset;
    return clampTime(t);
}

std::int16_t CMidiEvent::GetBaseBar() const
{
    int bar = 0;
    for (const CMidiEvent* p = GetParent(); p != nullptr; p = p->GetParent())
        bar += p->m_nBarOffset;
    return static_cast<std::int16_t>(bar);
}

// Changes only the offset: the event keeps its place in the track's list until Resort moves it.
// Its children move along, since their times are summed through this one. The song grows to reach
// the tick but does not shrink here.
void CMidiEvent::SetTime(CMidiContext& ctx, std::int32_t tick)
{
    if (tick < 0)
        tick = 0;
    // With parents at offsets 1920 and 960 the base is 2880, so tick 3000 is stored as 120.
    m_nTimeOffset = clampTime(std::int64_t{tick} - GetBaseTime());
    if (tick > ctx.GetSongLength())
        ctx.SetSongLength(tick, true, true, nullptr);
}

bool CMidiEvent::Resort(CMidiContext& ctx)
{
    CMidiTrack* track = GetTrack(ctx);
    return track != nullptr && track->ResortEvent(ctx, m_wHandle);
}

void CMidiEvent::Select(CMidiContext& ctx, bool on, bool notify, const void* view)
{
    CMidiSequence& sequence = ctx.GetSequence();
    CMidiHint hint;
    hint.nTrack = GetTrackSlot();
    hint.aEvents.push_back(this);
    if (on) {
        if (IsSelected())
            return;
        // A handle of 0 means that the list did not take the event; it then stays unselected and
        // no view is told.
        const std::uint16_t handle = sequence.GetSelection().AddTail(this);
        if (handle == 0)
            return;
        m_wSelHandle = handle;
        if (notify)
            ctx.Notify(view, kHintSelection, &hint);
        for (CEventViewItem* item = GetAttachedItems(); item != nullptr; item = item->pNext)
            item->dwFlags |= CEventViewItem::kSelected;
        if (ctx.HasExplicitRange())
            return;
        // Without an explicit range, the edit position follows the earliest
        // selected event, snapped to the measure grid.
        const std::int32_t t = GetTime(ctx);
        // Head equal to tail means that this is the sole selected event, so a position left by an
        // earlier selection gives way even when it lies before this event.
        const bool only = sequence.GetSelection().GetHead() == sequence.GetSelection().GetTail();
        if (only || t < ctx.m_nRangeStart) {
            const std::int32_t s = ctx.SnapToMeasureGrid(t);
            sequence.SetSelectionRange(ctx, s, s, 0, 0xFFFFFFFF);
        }
        return;
    }
    if (!IsSelected())
        return;
    if (!sequence.RemoveFromSelection(this))
        return;
    if (notify)
        ctx.Notify(view, kHintSelection, &hint);
    for (CEventViewItem* item = GetAttachedItems(); item != nullptr; item = item->pNext)
        item->dwFlags &= ~CEventViewItem::kSelected;
    if (ctx.HasExplicitRange())
        return;
    // The edit position moves only when the event that leaves stood exactly on it and others
    // remain selected. It then goes to the start of their range, this time without snapping.
    if (GetTime(ctx) == ctx.m_nRangeStart && !sequence.GetSelection().IsEmpty()) {
        const CMidiRange range = sequence.GetSelectionTimeRange(ctx);
        if (!range.IsEmpty())
            sequence.SetSelectionRange(ctx, range.nStart, range.nStart, 0, 0xFFFFFFFF);
    }
}

int CMidiEvent::ResetLinks(CMidiContext& ctx)
{
    DetachAllViews();
    m_wSelHandle = 0;
    // Keeping the position turns the relative offset into an absolute tick before the event stands
    // alone.
    if (GetParent() != nullptr)
        SetParent(ctx, nullptr, false, true);
    m_nBarOffset = static_cast<std::int16_t>(-GetBaseBar());
    return m_nBarOffset;
}

void CMidiEvent::NotifyEvent(CMidiContext& ctx, int hint, const void* view, int value)
{
    CMidiHint object;
    object.nTrack = GetTrackSlot();
    object.aEvents.push_back(this);
    object.anValues[0] = value;
    ctx.Notify(view, hint, &object);
    // A change of selection alone does not make the document modified.
    if (hint != kHintSelection)
        ctx.SetModifiedFlag();
}

CMidiEventPtr CMidiEvent::Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                 const void* view)
{
    if (track == nullptr)
        track = GetTrack(ctx);
    // An event that no track holds at its handle is not the track's to give
    // away: its owner still refers to it.
    if (track == nullptr || !IsLinkedIn(*track))
        return nullptr;
    // The record notes where the event stood before it left.
    const CMidiEditPlace place = GetEditPlace(ctx);
    Select(ctx, false, false, view);
    OnRemoved(ctx, *track);
    // From here `self` keeps this object alive. Once it has moved into the call that records it,
    // no member may be touched any more, as its new owner may free it.
    CMidiEventPtr self = track->TakeEvent(m_wHandle);
    if (notify) {
        CMidiHint hint;
        hint.nTrack = track->GetNumber();
        hint.aEvents.push_back(this);
        ctx.Notify(view, kHintEventsRemoved, &hint);
    }
    ctx.SetModifiedFlag();
    OnRemove(ctx);
    // Whatever comes back from recording passes to the caller, who then owns it. Null is also the
    // answer for an event that was not linked in the track, so it does not tell whether a deletion
    // took place.
    CMidiObjectPtr unrecorded =
        RecordHeldObject(ctx, nullptr, kEditDeleted, place, std::move(self));
    return CMidiEventPtr(static_cast<CMidiEvent*>(unrecorded.release()));
}

bool CMidiEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    const std::uint8_t status = static_cast<std::uint8_t>(statusWord);
    // Refused before the file's running time and event count move.
    if (!(status & 0x80))
        return false;
    m_bStatus = status;
    // INT_MAX means "no time", so a file's running time stops just below it.
    const std::int32_t t = clampTime(std::int64_t{file.m_nRunningTime} + delta);
    file.m_nRunningTime = t;
    m_nTimeOffset = t;
    ++file.m_nEventsRead;
    return true;
}

void CMidiEvent::WriteDeltaTime(CMidiFile& file, std::int32_t& lastTime, std::int32_t shift) const
{
    std::int64_t t = std::int64_t{GetAbsoluteTime()} - shift;
    // With shift 480 and a last time of 960, an event at 1920 counts as 1440 and gets a delta of
    // 480. One that would fall before the last time is written with a delta of 0.
    if (t < lastTime)
        t = lastTime;
    WriteVarLen(file, static_cast<std::uint32_t>(std::min<std::int64_t>(t - lastTime, kMaxVarLen)));
    // Advances only by what was written: after a gap cut to kMaxVarLen, the next event's delta
    // makes up for the missing part.
    lastTime = clampTime(std::min<std::int64_t>(t, std::int64_t{lastTime} + kMaxVarLen));
}

bool CMidiEvent::WriteBody(CMidiContext& /*ctx*/, CMidiFile& file, std::uint8_t& lastStatus,
                           std::int32_t& lastTime, std::int32_t shift, int /*verse*/) const
{
    try {
        WriteDeltaTime(file, lastTime, shift);
        // Only a status below 0x10 is left out when it repeats; a repeated 0x90 is written again.
        if (!(m_bStatus == lastStatus && m_bStatus < 0x10))
            WriteMidiByte(file, m_bStatus);
        lastStatus = m_bStatus;
        return true;
    } catch (const CmmioError&) {
        // The delta may already be written and `lastTime` advanced when the status byte fails.
        return false;
    }
}

// This method itself neither sorts, records nor notifies: the caller picks the place and does the
// rest. A result of 0 means that nothing was inserted.
std::uint16_t CMidiEvent::InsertCopy(CMidiContext& /*ctx*/, CMidiTrack& track, bool after,
                                     std::uint16_t handle) const
{
    CMidiEventPtr clone = CloneEvent();
    if (clone == nullptr)
        return 0;
    // The clone is not in the selection, whatever the original's state.
    clone->m_wSelHandle = 0;
    return track.AdoptEvent(std::move(clone), after, isEndHandle(handle) ? 0 : handle);
}

std::uint16_t CMidiEvent::FindSame(CMidiContext& /*ctx*/, CMidiTrack& track, bool forward,
                                   bool exact, std::int32_t targetTime, std::uint16_t hint) const
{
    const CEventList& list = track.GetEvents();
    // Without `exact`, a negative time means no limit: the walk runs to the far end of the list in
    // its direction.
    if (targetTime < 0 && !exact)
        targetTime = forward ? 0x7FFFFFFE : 0;
    std::uint16_t h = isEndHandle(hint) ? (forward ? list.GetHead() : list.GetTail()) : hint;
    // An exact search without a time uses the time of the event it starts from, as does any search
    // given INT_MAX.
    if (targetTime < 0 || targetTime == INT_MAX) {
        const auto* first = static_cast<const CMidiEvent*>(list.GetAt(h));
        if (first == nullptr)
            return 0;
        targetTime = first->GetAbsoluteTime();
    }
    std::uint16_t result = 0;
    std::int32_t resultTime = 0;
    for (;;) {
        // Step answers the event at `h` and moves `h` on, so the handle has to be kept first.
        const std::uint16_t at = h;
        const auto* event = static_cast<const CMidiEvent*>(list.Step(h, forward));
        if (event == nullptr)
            break;
        const std::int32_t t = event->GetAbsoluteTime();
        if (forward ? t > targetTime : t < targetTime)
            break;
        if (event->IsSameKind(*this)) {
            // Later matches replace earlier ones, so the one nearest the target wins: going
            // forward to 960 over events of this kind at 0, 480 and 1200 gives the one at 480.
            // With `exact` the same search gives 0.
            result = at;
            resultTime = t;
        }
    }
    if (exact && result != 0 && resultTime != targetTime)
        return 0;
    return result;
}

void CMidiEvent::TakeContentsOf(CMidiContext& /*ctx*/, const CMidiEvent& source)
{
    // The copy overwrites every field, so what ties this event to its track, its parent and the
    // selection is saved here and put back afterwards.
    const std::int8_t slot = m_nTrackSlot;
    const std::uint16_t handle = m_wHandle;
    const std::uint16_t selHandle = m_wSelHandle;
    const std::int16_t barOffset = m_nBarOffset;
    CMidiEvent* const parent = GetParent();
    // Taken as an absolute tick, because the source's offset counts from its own parent while this
    // event keeps another one.
    const std::int32_t time = source.GetAbsoluteTime();
    CopyFrom(source);
    m_nTrackSlot = slot;
    m_wHandle = handle;
    m_wSelHandle = selHandle;
    m_nBarOffset = barOffset;
    m_Parent.SetParent(parent);
    m_nTimeOffset = clampTime(std::int64_t{time} - GetBaseTime());
}

// Puts a copy of this event into the track in time order; this object stays with the caller. With
// `replace`, an event of the same kind and class at the same tick takes over the contents instead
// and keeps its handle. Returns the handle of the event now in the track, or 0 when no copy could
// be placed.
std::uint16_t CMidiEvent::InsertInTrack(CMidiContext& ctx, CMidiTrack& track, bool forward,
                                        bool replace, std::uint16_t hint, std::int32_t /*extra*/,
                                        bool select, bool notify)
{
    CMidiSequence& sequence = ctx.GetSequence();
    CEventList& list = track.GetEvents();
    // Events are inserted before they get a parent, so the offset is the tick.
    const std::int32_t t = m_nTimeOffset;
    if (select)
        sequence.ClearSelection(ctx, nullptr);

    CMidiEvent* tail = track.GetTailEvent();
    // The end-of-track event moves out first, so that it does not lie before the new event.
    if (tail != nullptr && tail->IsEndOfTrack() && tail->GetAbsoluteTime() < t)
        tail->SetTime(ctx, t);
    if (ctx.GetSongLength() < t)
        ctx.SetSongLength(t, true, true, nullptr);

    std::uint16_t insertionPoint = 0;
    CMidiEvent* target = nullptr;
    // With a hint the search starts at its neighbour, so the hinted event itself is not looked at.
    std::uint16_t h = isEndHandle(hint) ? (forward ? list.GetHead() : list.GetTail())
                                        : (forward ? list.GetNext(hint) : list.GetPrev(hint));
    for (;;) {
        const std::uint16_t at = h;
        auto* event = static_cast<CMidiEvent*>(list.Step(h, forward));
        if (event == nullptr)
            break;
        const std::int32_t et = orderTime(*event);
        if (forward ? et < t : et > t)
            continue;
        // For tick 480 among events at 0, 480, 480 and 960, the forward walk stops at the first
        // 480 and the copy goes before it; the backward walk meets the second 480 and the copy
        // goes after it. With `replace` the walk goes on over the events at that tick.
        if (insertionPoint == 0)
            insertionPoint = at;
        if (et != t || !replace)
            break;
        // Going backward, a voice event at the same tick ends the search, so that nothing standing
        // before it is replaced.
        if (!forward && AsVoiceEvent(event) != nullptr)
            break;
        if (event->IsSameKind(*this) && typeid(*event) == typeid(*this)) {
            // Of several matches the last one found survives. The walk has already passed the
            // deleted one, so `h` stays valid, and `insertionPoint` is not used once there is a
            // target.
            if (target != nullptr)
                target->Delete(ctx, &track, notify, nullptr);
            target = event;
        }
    }

    if (target != nullptr) {
        m_wHandle = target->m_wHandle;
        // The old contents are unhooked and recorded before they are overwritten: the record must
        // hold the state that UndoChange copies back.
        target->OnRemoved(ctx, track);
        target->RecordChange(ctx, nullptr);
        target->TakeContentsOf(ctx, *this);
        // The list is told because the event's fields changed in place, without the event leaving
        // the list.
        list.NoteItemChanged(target->m_wHandle);
        target->m_nTrackSlot = track.GetNumber();
        target->OnInserted(ctx, track);
        if (select)
            target->Select(ctx, true, notify, nullptr);
        ctx.SetModifiedFlag();
        if (notify)
            target->NotifyEvent(ctx, kHintEventChanged, nullptr, 0);
        return target->m_wHandle;
    }

    CMidiEventPtr copy = CloneEvent();
    if (copy == nullptr)
        return 0;
    copy->m_wSelHandle = 0;
    CMidiEvent* clone = copy.get();
    // Forward: before the insertion point (at the tail without one);
    // backward: after it (at the head).
    const std::uint16_t handle = track.AdoptEvent(std::move(copy), !forward, insertionPoint);
    if (handle == 0)
        return 0;
    clone->OnInserted(ctx, track);
    if (select)
        clone->Select(ctx, true, notify, nullptr);
    clone->RecordInsert(ctx, nullptr);
    ctx.SetModifiedFlag();
    if (notify)
        clone->NotifyEvent(ctx, kHintEventsInserted, nullptr, 0);
    return handle;
}

bool CMidiEvent::MatchesFilter(std::uint32_t mask) const
{
    return (mask >> kFilterOther) & 1;
}

std::int32_t CMidiEvent::GetParam(CMidiContext& ctx, int column) const
{
    switch (column) {
    case kParamStatus:
        return m_bStatus;
    case kParamTime:
        return GetTime(ctx);
    default:
        return kNoParam;
    }
}

void CMidiEvent::SetParent(CMidiContext& ctx, CMidiEvent* parent, bool recordChange,
                           bool keepPosition)
{
    if (parent == GetParent())
        return;
    // A parent chain through this event would never end.
    for (const CMidiEvent* p = parent; p != nullptr; p = p->GetParent()) {
        if (p == this)
            return;
    }
    // Recorded only after the refusals above, so that a call that changes nothing leaves no undo
    // step.
    if (recordChange)
        RecordChange(ctx, nullptr);
    // Time and bar are read through the old parent before the link changes. An event at 3000 that
    // moves under a parent at 2880 gets offset 120 with `keepPosition`; otherwise it keeps its old
    // offset and shifts with the new parent.
    const std::int32_t time = GetAbsoluteTime();
    const std::int16_t bar = GetBar();
    m_Parent.SetParent(parent);
    if (keepPosition) {
        SetTime(ctx, time);
        m_nBarOffset = static_cast<std::int16_t>(bar - GetBaseBar());
    }
}

bool CMidiEvent::GetPositionKey(std::uint8_t key[4]) const
{
    if (GetParent() != nullptr)
        return GetParent()->GetPositionKey(key);
    // Reached at the top of a parent chain in which no event supplied a key of its own.
    std::fill(key, key + 4, std::uint8_t{0xFF});
    return false;
}

void CMidiEvent::SetPositionKey(const std::uint8_t key[4])
{
    // Without a parent the key is dropped.
    if (GetParent() != nullptr)
        GetParent()->SetPositionKey(key);
}

void CMidiEvent::ReselectAfterRestore(CMidiContext& ctx, bool wasSelected)
{
    // The restored fields may hold the handle of a selection entry that is gone. Left in place, it
    // would make Select take the event for selected and return at once.
    m_wSelHandle = 0;
    if (wasSelected)
        Select(ctx, true, false, nullptr);
}

int CMidiEvent::UndoChange(CMidiContext& ctx, const CMidiEditCommand& record)
{
    CMidiTrack* track = GetTrack(ctx);
    const auto* saved = dynamic_cast<const CMidiEvent*>(record.GetObject());
    if (track == nullptr || saved == nullptr || typeid(*saved) != typeid(*this))
        return 0;
    Select(ctx, false, false, nullptr);
    OnRemove(ctx);
    OnRemoved(ctx, *track);
    const bool wasSelected = saved->m_wSelHandle != 0;
    // A failed copy does not return at once: the event was unhooked above and has to be hooked up
    // again first, with its contents as they were.
    const bool restored = CopyFrom(*saved);
    track->GetEvents().NoteItemChanged(m_wHandle);
    OnInserted(ctx, *track);
    DetachAllViews();
    ReselectAfterRestore(ctx, wasSelected);
    if (!restored)
        return 0;
    // The change may have moved the event in the list, so it goes back behind the event it
    // followed when the record was made.
    track->GetEvents().MoveAfter(record.m_wPrevHandle, m_wHandle);
    return 1;
}

// Returns null when the track has taken the event back; otherwise the event returns to the caller,
// who still owns it.
CMidiEventPtr CMidiEvent::UndoDelete(CMidiContext& ctx, const CMidiEditCommand& record,
                                     CMidiEventPtr event)
{
    // Read first, as the deselection below may clear it.
    const bool wasSelected = event->m_wSelHandle != 0;
    event->Select(ctx, false, false, nullptr);
    event->OnRemove(ctx);
    CMidiTrack* track = nullptr;
    try {
        track = ctx.GetSequence().GetTrackBySlot(static_cast<std::uint8_t>(record.m_nTrack));
    } catch (const std::out_of_range&) {
        return event;
    }
    if (track == nullptr)
        return event;
    // The handle is free again when the steps after the deletion were undone
    // first; a handle in use by another event is not overwritten.
    CMidiEvent& restored = *event;
    // The event returns under its old handle, since records refer to events by handle. `restored`
    // was bound beforehand because `event` is null once the track has accepted it.
    event = track->AdoptEventAt(std::move(event), record.m_wHandle);
    if (event != nullptr)
        return event;
    restored.OnInserted(ctx, *track);
    restored.ReselectAfterRestore(ctx, wasSelected);
    track->GetEvents().MoveAfter(record.m_wPrevHandle, restored.m_wHandle);
    return nullptr;
}

// Takes the inserted event out again and hands it to the caller; dropping the result destroys this
// object. Null means that it was not linked in its track, though it has left the selection by
// then.
CMidiEventPtr CMidiEvent::UndoInsert(CMidiContext& ctx)
{
    Select(ctx, false, false, nullptr);
    OnRemove(ctx);
    CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return nullptr;
    OnRemoved(ctx, *track);
    return track->TakeEvent(m_wHandle);
}

CNoteEvent* AsNoteEvent(CMidiEvent* event)
{
    // The mask leaves 0x80 for note-off (0x8n) and note-on (0x9n) alike, while 0xA0 keeps its
    // extra bit and fails.
    if (event == nullptr || (event->GetStatus() & 0xE0) != 0x80)
        return nullptr;
    // Only a note's class (a file's note or a score's, one derived from the
    // other) answers IsNote: one virtual call is the cast's whole test, where
    // comparing type_info compares the classes' names when they differ, and
    // an overlap check and every partner lookup ask it of each note.
    return event->IsNote() ? static_cast<CNoteEvent*>(event) : nullptr;
}

// The status byte turns away other events before the slower cast, which then confirms the class.
// The program and meta versions work in the same way.
CControlEvent* AsControlEvent(CMidiEvent* event)
{
    if (event == nullptr || (event->GetStatus() & 0xF0) != 0xB0)
        return nullptr;
    return dynamic_cast<CControlEvent*>(event);
}

CProgramEvent* AsProgramEvent(CMidiEvent* event)
{
    if (event == nullptr || (event->GetStatus() & 0xF0) != 0xC0)
        return nullptr;
    return dynamic_cast<CProgramEvent*>(event);
}

CMetaEvent* AsMetaEvent(CMidiEvent* event)
{
    if (event == nullptr || event->GetStatus() != 0xFF)
        return nullptr;
    return dynamic_cast<CMetaEvent*>(event);
}

// Status 1, like 4, 5 and 6 below, lies under 0x80, which ReadBody refuses. The status alone
// decides here, and the pointer keeps its base type.
CMidiEvent* AsVoiceEvent(CMidiEvent* event)
{
    return event != nullptr && event->GetStatus() == 1 ? event : nullptr;
}

CMidiEvent* AsSpanEvent(CMidiEvent* event)
{
    return event != nullptr && (event->GetStatus() == 4 || event->GetStatus() == 5) ? event
                                                                                    : nullptr;
}

CMidiEvent* AsValueEvent(CMidiEvent* event)
{
    return event != nullptr && event->GetStatus() == 6 ? event : nullptr;
}

// Turns a handle that no longer names an event of the track into 0.
std::uint16_t FindHandle(const CMidiTrack& track, std::uint16_t handle)
{
    return track.EventAt(handle) != nullptr ? handle : 0;
}
