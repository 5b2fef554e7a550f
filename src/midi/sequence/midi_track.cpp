#include "midi/sequence/midi_track.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/note_event.h"

#include <algorithm>
#include <vector>

CMidiTrack::CMidiTrack()
{
    for (int c = 0; c < 16; ++c)
        m_awChannelMap[c] = static_cast<std::uint16_t>(c);
}

CMidiTrack::~CMidiTrack()
{
    while (auto* event = static_cast<CMidiEvent*>(m_Events.RemoveTail()))
        event->FreeRecord();
}

CMidiEvent* CMidiTrack::EventAt(std::uint16_t handle) const
{
    return static_cast<CMidiEvent*>(m_Events.GetAt(handle));
}

CMidiEvent* CMidiTrack::GetHeadEvent() const
{
    return static_cast<CMidiEvent*>(m_Events.GetHeadItem());
}

CMidiEvent* CMidiTrack::GetTailEvent() const
{
    return static_cast<CMidiEvent*>(m_Events.GetTailItem());
}

void CMidiTrack::CountChannelUse(CMidiContext& ctx, int channel, bool edited)
{
    channel &= 0x0F;
    const std::uint32_t bit = 1u << channel;
    m_dwChannelMask |= bit;
    if (m_adwUseCount[channel]++ == 0)
        ctx.NotifyControls(kControlChannelUsed,
                           static_cast<std::uint8_t>(m_nNumber) << 16 | channel);
    ++ctx.m_anChannelUse[channel];
    ctx.GetSequence().m_dwChannelMask |= bit;
    if (edited) {
        ++m_abEditedCount[channel];
        ++ctx.m_anEditedChannelUse[channel];
    }
}

void CMidiTrack::UncountChannelUse(CMidiContext& ctx, int channel, bool edited)
{
    channel &= 0x0F;
    const std::uint32_t bit = 1u << channel;
    if (m_adwUseCount[channel] != 0 && --m_adwUseCount[channel] == 0) {
        m_dwChannelMask &= ~bit;
        ctx.NotifyControls(kControlChannelUnused,
                           static_cast<std::uint8_t>(m_nNumber) << 16 | channel);
    }
    if (ctx.m_anChannelUse[channel] != 0 && --ctx.m_anChannelUse[channel] == 0)
        ctx.GetSequence().m_dwChannelMask &= ~bit;
    if (edited) {
        if (m_abEditedCount[channel] != 0)
            --m_abEditedCount[channel];
        if (ctx.m_anEditedChannelUse[channel] != 0)
            --ctx.m_anEditedChannelUse[channel];
    }
}

void CMidiTrack::ClearChannelCounts()
{
    m_dwChannelMask = 0;
    m_adwUseCount.fill(0);
    m_abEditedCount.fill(0);
}

void CMidiTrack::RemoveAllEvents(CMidiContext& ctx)
{
    while (auto* event = static_cast<CMidiEvent*>(m_Events.RemoveTail())) {
        event->OnRemove(ctx);
        event->FreeRecord();
    }
}

bool CMidiTrack::ResortEvent(CMidiContext& ctx, std::uint16_t handle)
{
    CMidiEvent* event = EventAt(handle);
    if (event == nullptr)
        return false;
    std::int32_t t = event->GetAbsoluteTime();
    if (t < 0) {
        event->SetTime(ctx, 0);
        t = 0;
    }

    // The end-of-track event stays last and never before another event.
    std::uint16_t endHandle = m_Events.GetTail();
    CMidiEvent* end = nullptr;
    for (std::uint16_t h = endHandle; h != 0; h = m_Events.GetPrev(h)) {
        CMidiEvent* candidate = EventAt(h);
        if (candidate->IsEndOfTrack()) {
            end = candidate;
            endHandle = h;
            break;
        }
    }
    if (end != nullptr && end != event && end->GetAbsoluteTime() < t) {
        end->RecordChange(ctx, nullptr);
        end->SetTime(ctx, t);
        if (m_Events.GetTail() != endHandle) {
            m_Events.MoveBefore(0, endHandle);
            end->NotifyEvent(ctx, kHintEventMoved, nullptr, 0);
        } else {
            end->NotifyEvent(ctx, kHintEventChanged, nullptr, 0);
        }
    }
    if (t > ctx.GetSongLength())
        ctx.SetSongLength(t, true, true, nullptr);
    m_nEndTime = std::max(m_nEndTime, t);

    const auto isBefore = [t](const CMidiEvent* e) {
        return !e->IsEndOfTrack() && e->GetAbsoluteTime() < t;
    };
    const auto isAfter = [t](const CMidiEvent* e) {
        return e->IsEndOfTrack() || e->GetAbsoluteTime() > t;
    };

    const CMidiEvent* next = EventAt(m_Events.GetNext(handle));
    if (next != nullptr && isBefore(next)) {
        std::uint16_t h = m_Events.GetNext(handle);
        while (h != 0 && isBefore(EventAt(h)))
            h = m_Events.GetNext(h);
        event->RecordChange(ctx, nullptr);
        m_Events.MoveBefore(h, handle);
        return true;
    }
    const CMidiEvent* previous = EventAt(m_Events.GetPrev(handle));
    if (previous != nullptr && isAfter(previous)) {
        std::uint16_t h = m_Events.GetPrev(handle);
        while (h != 0 && isAfter(EventAt(h)))
            h = m_Events.GetPrev(h);
        event->RecordChange(ctx, nullptr);
        m_Events.MoveAfter(h, handle);
        return true;
    }
    return false;
}

namespace
{

struct NoteSpan {
    CNoteEvent* on;
    CNoteEvent* off;
};

bool samePitchAndChannel(const CNoteEvent& a, const CNoteEvent& b)
{
    return a.GetPitch() == b.GetPitch() && a.GetChannel() == b.GetChannel();
}

// Resolves note A (existing) against note B (new) of the same pitch and
// channel. Returns true when A changed.
bool resolvePair(CMidiContext& ctx, CMidiTrack& track, NoteSpan a, NoteSpan b)
{
    const std::int32_t a0 = a.on->GetAbsoluteTime();
    const std::int32_t a1 = a.off->GetAbsoluteTime();
    const std::int32_t b0 = b.on->GetAbsoluteTime();
    const std::int32_t b1 = b.off->GetAbsoluteTime();
    if (!(a0 < a1) || a1 <= b0 || a0 >= b1)
        return false;
    CEventList& list = track.GetEvents();

    if (a0 < b0) {
        if (b1 < a1) {
            // B inside A: A ends where B starts and resumes where B ends.
            a.on->RecordChange(ctx, nullptr);
            a.off->RecordChange(ctx, nullptr);
            auto* newOff = static_cast<CNoteEvent*>(a.off->Clone());
            auto* newOn = static_cast<CNoteEvent*>(a.on->Clone());
            if (newOff == nullptr || newOn == nullptr) {
                if (newOff != nullptr)
                    newOff->FreeRecord();
                if (newOn != nullptr)
                    newOn->FreeRecord();
                return false;
            }
            newOff->ForgetSelection();
            newOn->ForgetSelection();
            newOff->SetTime(ctx, b0);
            newOn->SetTime(ctx, b1);
            const std::uint16_t offHandle = list.InsertBefore(b.on->GetHandle(0), newOff);
            const std::uint16_t onHandle =
                offHandle != 0 ? list.InsertAfter(b.off->GetHandle(0), newOn) : 0;
            if (onHandle == 0) {
                if (offHandle != 0)
                    list.Remove(offHandle);
                newOff->FreeRecord();
                newOn->FreeRecord();
                return false;
            }
            for (auto [event, handle] :
                 {std::pair{newOff, offHandle}, std::pair{newOn, onHandle}}) {
                event->SetHandle(handle);
                event->SetTrackSlot(track.GetNumber());
            }
            newOff->SetPartner(a.on);
            newOn->SetPartner(a.off);
            a.on->SetPartner(newOff);
            a.off->SetPartner(newOn);
            newOn->OnInserted(ctx, track);
            newOff->RecordInsert(ctx, nullptr);
            newOn->RecordInsert(ctx, nullptr);
            CMidiHint hint;
            hint.nTrack = track.GetNumber();
            hint.aEvents = {newOff, newOn};
            ctx.Notify(nullptr, kHintEventsInserted, &hint);
        } else {
            a.off->RecordChange(ctx, nullptr);
            a.off->SetTime(ctx, b0);
            list.MoveBefore(b.on->GetHandle(0), a.off->GetHandle(0));
            a.off->NotifyEvent(ctx, kHintEventMoved, nullptr, 0);
        }
    } else if (a1 > b1) {
        a.on->RecordChange(ctx, nullptr);
        a.on->SetTime(ctx, b1);
        list.MoveAfter(b.off->GetHandle(0), a.on->GetHandle(0));
        a.on->NotifyEvent(ctx, kHintEventMoved, nullptr, 0);
    } else {
        // A inside B.
        a.on->Delete(ctx, &track, true, nullptr);
    }
    ctx.SetModifiedFlag();
    return true;
}

} // namespace

int CMidiTrack::ResolveNoteOverlaps(CMidiContext& ctx, std::uint16_t handle)
{
    if (ctx.m_bOverlap)
        return 0;
    CMidiEvent* event = EventAt(handle);
    CNoteEvent* on = AsNoteEvent(event);
    if (on == nullptr || !on->IsNoteOn() || on->GetPartner() == nullptr) {
        if (event != nullptr)
            event->Delete(ctx, this, true, nullptr);
        return kHintEventsRemoved;
    }
    auto* off = static_cast<CNoteEvent*>(on->GetPartner());
    if (on->GetAbsoluteTime() == off->GetAbsoluteTime()) {
        on->Delete(ctx, this, true, nullptr);
        return kHintEventsRemoved;
    }

    const std::int32_t start = on->GetAbsoluteTime();
    const std::int32_t end = off->GetAbsoluteTime();
    // Start at the earliest note-on of the pitch at B's tick, so that a note
    // starting together with B is seen.
    std::uint16_t scan = m_Events.GetNext(handle);
    for (std::uint16_t h = m_Events.GetPrev(handle); h != 0; h = m_Events.GetPrev(h)) {
        CMidiEvent* e = EventAt(h);
        if (e->GetAbsoluteTime() != start)
            break;
        CNoteEvent* note = AsNoteEvent(e);
        if (note != nullptr && note->IsNoteOn() && samePitchAndChannel(*note, *on))
            scan = h;
    }

    // Collect first, resolve after: resolving removes and inserts events,
    // which would pull the walk's handles from under it.
    std::vector<NoteSpan> notes;
    for (std::uint16_t h = scan; h != 0; h = m_Events.GetNext(h)) {
        CNoteEvent* note = AsNoteEvent(EventAt(h));
        if (note == nullptr || note == on || note == off || !samePitchAndChannel(*note, *on))
            continue;
        auto* partner = static_cast<CNoteEvent*>(note->GetPartner());
        if (partner == nullptr)
            continue;
        NoteSpan a = note->IsNoteOn() ? NoteSpan{note, partner} : NoteSpan{partner, note};
        if (a.on->GetAbsoluteTime() >= end)
            break;
        if (std::none_of(notes.begin(), notes.end(),
                         [&](const NoteSpan& s) { return s.on == a.on; }))
            notes.push_back(a);
    }
    bool changed = false;
    for (const NoteSpan& a : notes)
        changed |= resolvePair(ctx, *this, a, NoteSpan{on, off});
    return changed ? kHintEventChanged : 0;
}
