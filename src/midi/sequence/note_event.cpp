#include "midi/sequence/note_event.h"

#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_file_io.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

namespace
{

// Tie chains are walked pair by pair; a chain longer than a track can hold
// means the links are broken, and the walk stops.
constexpr int kMaxChain = 0x10000;

} // namespace

// A file of a million notes takes a million of these: a field more would
// take the next 8 bytes of each.
constexpr std::size_t kNoteBytes = 32;
static_assert(sizeof(CNoteEvent) <= kNoteBytes);

CNoteEvent::CNoteEvent() : CMidiCopyable(0x90, 60, kDefaultBaseVelocity) {}

CNoteEvent::CNoteEvent(bool on)
    : CMidiCopyable(on ? 0x90 : 0x80, 60, kDefaultBaseVelocity), m_bFlags(on ? kFlagOn : 0)
{
}

CVoiceNoteEvent::CVoiceNoteEvent(bool on, std::uint8_t sourceId)
    : CMidiCopyable(on), m_bSourceId(sourceId)
{
}

CNoteEvent* CNoteEvent::PartnerNote(CMidiContext& ctx) const
{
    if (!IsPaired())
        return nullptr;
    const CMidiTrack* track = GetTrack(ctx);
    return track != nullptr ? GetPartnerIn(*track) : nullptr;
}

CNoteEvent* CNoteEvent::GetPartnerIn(const CMidiTrack& track) const
{
    return IsPaired() ? AsNoteEvent(track.EventAt(PartnerHandle())) : nullptr;
}

const CNoteEvent* CNoteEvent::OnOfPair(CMidiContext& ctx) const
{
    if (IsNoteOn())
        return this;
    const CNoteEvent* partner = PartnerNote(ctx);
    return partner != nullptr ? partner : this;
}

std::uint16_t CNoteEvent::GetHandle(int flag) const
{
    if (flag < 0 && IsPaired())
        return PartnerHandle();
    return m_wHandle;
}

std::uint32_t CNoteEvent::GetPlayMessage(CMidiContext& ctx, int direction) const
{
    if (const CNoteEvent* partner = direction < 0 ? PartnerNote(ctx) : nullptr)
        return partner->GetPlayMessage(ctx, 1);
    const std::uint16_t entry = GetChannelMapEntry(ctx);
    const std::uint32_t port = (entry >> 4) & 0x7F;
    const std::uint32_t channel = entry & 0x0F;
    std::uint32_t pitch = m_bData1;
    if (IsTied() && TieNeighbour(ctx, 0) != nullptr)
        pitch = 0;
    return port << 24 | std::uint32_t{m_bData2} << 16 | pitch << 8 | m_bStatus | channel;
}

bool CNoteEvent::SetFromMessage(std::uint32_t message)
{
    const bool matches = m_bStatus == (message & 0xF0);
    m_bData1 = static_cast<std::uint8_t>(message >> 8);
    m_bData2 = static_cast<std::uint8_t>(message >> 16);
    m_bChannel = static_cast<std::uint8_t>(message & 0x0F);
    if (m_bData2 == 0)
        SetOn(false);
    else
        SetOn((message & 0xF0) == 0x90);
    return matches;
}

void CNoteEvent::SetOn(bool on)
{
    SetFlag(kFlagOn, on);
    m_bStatus = on ? 0x90 : 0x80;
}

void CNoteEvent::SetTied(bool tied)
{
    SetFlag(kFlagTied, tied);
}

void CVoiceNoteEvent::SetAccent(bool accented, int percentage)
{
    SetFlag(kFlagAccented, accented);
    if (accented)
        m_bAccentPercentage = static_cast<std::uint8_t>(percentage);
}

void CNoteEvent::SetFixedVelocity(bool fixed)
{
    SetFlag(kFlagFixedVelocity, fixed);
}

void CNoteEvent::SetVelocity(int velocity)
{
    if (IsFixedVelocity())
        velocity = kFixedVelocity;
    m_bData2 = static_cast<std::uint8_t>(std::clamp(velocity, 0, 127));
}

void CVoiceNoteEvent::SetVelocity(int velocity)
{
    if (IsAccented())
        velocity += m_bAccentPercentage * velocity / 100;
    CNoteEvent::SetVelocity(velocity);
}

void CNoteEvent::SetPartner(CMidiEvent* partner)
{
    const CNoteEvent* note = AsNoteEvent(partner);
    SetPartnerHandle(note != nullptr ? note->m_wHandle : 0);
}

std::int32_t CNoteEvent::GetDuration(CMidiContext& ctx) const
{
    const CNoteEvent* partner = PartnerNote(ctx);
    if (partner == nullptr)
        return INT_MAX;
    return std::abs(partner->GetAbsoluteTime() - GetAbsoluteTime());
}

std::int32_t CNoteEvent::GetTiedDuration(CMidiContext& ctx) const
{
    if (PartnerNote(ctx) == nullptr)
        return GetDuration(ctx);
    const CNoteEvent* on = OnOfPair(ctx);
    const CNoteEvent* off = on->PartnerNote(ctx);
    if (off == nullptr)
        return GetDuration(ctx);
    for (int i = 0; i < kMaxChain; ++i) {
        const CNoteEvent* next = off->TieNext(ctx, false);
        if (next == nullptr || next == off)
            break;
        off = next;
    }
    return std::abs(off->GetAbsoluteTime() - on->GetTime(ctx));
}

void CNoteEvent::SetDuration(CMidiContext& ctx, std::int32_t duration)
{
    CNoteEvent* partner = PartnerNote(ctx);
    if (partner == nullptr)
        return;
    partner->RecordChange(ctx, nullptr);
    const std::int32_t t = GetAbsoluteTime();
    partner->SetTime(ctx, IsNoteOn() ? t + duration : t - duration);
}

bool CNoteEvent::MatchesFilter(std::uint32_t mask) const
{
    return (mask >> (IsNoteOn() ? kFilterNoteOn : kFilterNoteOff)) & 1;
}

std::int32_t CNoteEvent::GetParam(CMidiContext& ctx, int column) const
{
    switch (column) {
    case kParamDuration:
        return GetTiedDuration(ctx);
    case kParamData1:
        return m_bData1;
    case kParamData2:
        return m_bData2;
    default:
        return CChannelEvent::GetParam(ctx, column);
    }
}

void CNoteEvent::SetParent(CMidiContext& ctx, CMidiEvent* parent, bool recordChange,
                           bool /*keepPosition*/)
{
    if (!IsNoteOn())
        return;
    CMidiEvent::SetParent(ctx, parent, recordChange, true);
    if (CNoteEvent* partner = PartnerNote(ctx))
        partner->CMidiEvent::SetParent(ctx, parent, recordChange, true);
}

// The tied note of the same pitch and channel that sounds on at this note's
// time (forward: a note-on after it) or that ended at it (backward: a
// note-off before it); `flag` picks that event itself instead of its partner.
CNoteEvent* CNoteEvent::findTiedAtSameTime(CMidiContext& ctx, bool forward, bool flag, int pitch,
                                           int channel) const
{
    if (forward ? IsNoteOn() : IsNoteOff()) {
        const CNoteEvent* partner = PartnerNote(ctx);
        if (partner == nullptr || (forward ? partner->IsNoteOn() : partner->IsNoteOff()))
            return nullptr;
        return partner->findTiedAtSameTime(ctx, forward, flag, pitch, channel);
    }
    if (!IsTied())
        return nullptr;
    const CMidiTrack* track = GetTrack(ctx);
    if (track == nullptr || !IsLinkedIn(*track))
        return nullptr;
    const int p = pitch != 0 ? pitch : m_bData1;
    const int c = channel > 15 ? m_bChannel : channel;
    const std::int32_t t = GetAbsoluteTime();
    const CEventList& list = track->GetEvents();
    std::uint16_t h = forward ? list.GetNext(m_wHandle) : list.GetPrev(m_wHandle);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, forward))) {
        if (event->GetAbsoluteTime() != t)
            break;
        CNoteEvent* note = AsNoteEvent(event);
        if (note != nullptr && (forward ? note->IsNoteOn() : note->IsNoteOff()) && note->IsTied() &&
            note->m_bData1 == p && note->m_bChannel == c)
            return flag ? note : note->GetPartnerIn(*track);
    }
    return nullptr;
}

CNoteEvent* CNoteEvent::TieNext(CMidiContext& ctx, bool flag, int pitch, int channel) const
{
    return findTiedAtSameTime(ctx, true, flag, pitch, channel);
}

CNoteEvent* CNoteEvent::TiePrevious(CMidiContext& ctx, bool flag, int pitch, int channel) const
{
    return findTiedAtSameTime(ctx, false, flag, pitch, channel);
}

CNoteEvent* CNoteEvent::TieNeighbour(CMidiContext& ctx, int direction, int pitch, int channel) const
{
    const bool next = (direction == 0) == IsNoteOff();
    return next ? TieNext(ctx, true, pitch, channel) : TiePrevious(ctx, true, pitch, channel);
}

std::int32_t CNoteEvent::GetTime(CMidiContext& ctx) const
{
    if (!IsNoteOn() || !IsTied())
        return GetAbsoluteTime();
    const CNoteEvent* on = this;
    for (int i = 0; i < kMaxChain; ++i) {
        const CNoteEvent* previous = on->TiePrevious(ctx, false);
        if (previous == nullptr || previous == on)
            break;
        on = previous;
    }
    return on->GetAbsoluteTime();
}

void CNoteEvent::Select(CMidiContext& ctx, bool on, bool notify, const void* view)
{
    // The whole chain selects as one note: back to its first pair, then
    // forward pair by pair.
    const CNoteEvent* first = OnOfPair(ctx);
    for (int i = 0; i < kMaxChain; ++i) {
        const CNoteEvent* previous = first->TiePrevious(ctx, false);
        if (previous == nullptr || previous == first)
            break;
        first = previous;
    }
    CNoteEvent* pair = const_cast<CNoteEvent*>(first);
    for (int i = 0; i < kMaxChain && pair != nullptr; ++i) {
        pair->CMidiEvent::Select(ctx, on, false, view);
        CNoteEvent* partner = pair->PartnerNote(ctx);
        if (partner == nullptr)
            break;
        partner->CMidiEvent::Select(ctx, on, false, view);
        CNoteEvent* next = partner->IsNoteOff() ? partner->TieNext(ctx, true) : nullptr;
        if (next == pair)
            break;
        pair = next;
    }
    if (notify) {
        CMidiHint hint;
        hint.nTrack = GetTrackSlot();
        hint.aEvents.push_back(this);
        if (CNoteEvent* partner = PartnerNote(ctx))
            hint.aEvents.push_back(partner);
        ctx.Notify(view, kHintSelection, &hint);
    }
}

int CNoteEvent::ResetLinks(CMidiContext& ctx)
{
    const int bar = CMidiEvent::ResetLinks(ctx);
    SetPartnerHandle(0);
    return bar;
}

void CNoteEvent::NotifyEvent(CMidiContext& ctx, int hint, const void* view, int value)
{
    CMidiHint object;
    object.nTrack = GetTrackSlot();
    object.aEvents.push_back(this);
    if (CNoteEvent* partner = PartnerNote(ctx))
        object.aEvents.push_back(partner);
    object.anValues[0] = value;
    ctx.Notify(view, hint, &object);
    if (hint != kHintSelection)
        ctx.SetModifiedFlag();
}

CMidiEventPtr CNoteEvent::Delete(CMidiContext& ctx, CMidiTrack* track, bool notify,
                                 const void* view)
{
    CNoteEvent* partner = track != nullptr ? GetPartnerIn(*track) : PartnerNote(ctx);
    const std::uint16_t handle = m_wHandle;
    CMidiEventPtr self = CMidiEvent::Delete(ctx, track, notify, view);
    if (partner == nullptr)
        return self;
    // A note that goes must not be reached through its partner; one that
    // the undo list took keeps the link, so that undo brings the pair back.
    if (self != nullptr && partner->PartnerHandle() == handle)
        partner->SetPartnerHandle(0);
    // The partner goes with it, to the undo list or for good.
    partner->CMidiEvent::Delete(ctx, track, notify, view);
    return self;
}

bool CNoteEvent::ReadBody(CMidiFile& file, std::uint32_t statusWord, std::uint32_t delta)
{
    if (!AcceptsStatus(static_cast<std::uint8_t>(statusWord)) ||
        !ReadAcceptedBody(file, statusWord, delta))
        return false;
    // A note-on of velocity 0 keeps its status but is a note-off.
    const bool on = m_bStatus == 0x90 && m_bData2 != 0;
    SetFlag(kFlagOn, on);
    return true;
}

bool CNoteEvent::WriteBody(CMidiContext& ctx, CMidiFile& file, std::uint8_t& lastStatus,
                           std::int32_t& lastTime, std::int32_t shift, int verse) const
{
    if (IsTied())
        return false;
    return CChannelEvent::WriteBody(ctx, file, lastStatus, lastTime, shift, verse);
}

void CNoteEvent::WriteData(CMidiContext& ctx, CMidiFile& file) const
{
    // The output channel's transposition may carry the pitch out of the
    // 7-bit range; a data byte of 0x80 or more would corrupt the file.
    const int transposition = ctx.ChannelSettings(GetChannelMapEntry(ctx)).chTranspose;
    const int pitch = std::clamp(m_bData1 + transposition, 0, 127);
    WriteMidiByte(file, static_cast<std::uint8_t>(pitch));
    WriteMidiByte(file, std::min<std::uint8_t>(m_bData2, 0x7F));
}

void CNoteEvent::DropNote(CMidiContext& ctx, CMidiTrack& track, CNoteEvent* note)
{
    CNoteEvent* partner = note->GetPartnerIn(track);
    for (CNoteEvent* event : {note, partner}) {
        if (event == nullptr)
            continue;
        if (!event->IsLinkedIn(track)) {
            event->SetPartnerHandle(0);
            continue;
        }
        event->OnRemoved(ctx, track);
        event->OnRemove(ctx);
        track.TakeEvent(event->m_wHandle);
    }
}

std::uint16_t CNoteEvent::InsertCopy(CMidiContext& ctx, CMidiTrack& track, bool after,
                                     std::uint16_t handle) const
{
    const std::uint16_t h = CChannelEvent::InsertCopy(ctx, track, after, handle);
    if (h == 0 || IsNoteOn())
        return h;

    // Walk back to the latest unpaired note-on of the note-off's pitch and
    // channel; the complete notes of that pitch met on the way lie inside
    // the new note.
    const CEventList& list = track.GetEvents();
    const auto* off = static_cast<const CNoteEvent*>(list.GetAt(h));
    CNoteEvent* found = nullptr;
    std::vector<CNoteEvent*> inside;
    std::uint16_t w = list.GetPrev(h);
    while (auto* event = static_cast<CMidiEvent*>(list.Step(w, false))) {
        CNoteEvent* note = AsNoteEvent(event);
        if (note == nullptr || !note->IsNoteOn() || note->m_bData1 != off->m_bData1 ||
            note->m_bChannel != off->m_bChannel)
            continue;
        if (!note->IsPaired()) {
            found = note;
            break;
        }
        inside.push_back(note);
    }
    return PairNoteOff(ctx, track, h, found != nullptr ? found->m_wHandle : 0, inside);
}

std::uint16_t CNoteEvent::InsertUnpaired(CMidiContext& ctx, CMidiTrack& track, bool after,
                                         std::uint16_t handle) const
{
    // A score's note keeps its own class through the virtual clone. A
    // file's notes, most of a large song, are plain notes, copied and
    // linked here in the steps of CChannelEvent::InsertCopy, every call
    // direct: through the clone and the shared steps the warm read of a
    // million notes took a sixth longer.
    if (typeid(*this) != typeid(CNoteEvent))
        return CChannelEvent::InsertCopy(ctx, track, after, handle);
    std::unique_ptr<CNoteEvent> copy = MakeMidiObject<CNoteEvent>(*this);
    if (copy == nullptr)
        copy = MakeMidiObject<CNoteEvent>(*this);
    if (copy == nullptr)
        return 0;
    copy->ForgetSelection();
    const std::uint16_t h = track.AdoptEvent(CMidiEventPtr(copy.release()), after,
                                             handle == CEventList::kNoHandle ? 0 : handle);
    if (h != 0 && IsNoteOn())
        track.CountChannelUse(ctx, m_bChannel, false);
    return h;
}

std::uint16_t CNoteEvent::PairNoteOff(CMidiContext& ctx, CMidiTrack& track, std::uint16_t offHandle,
                                      std::uint16_t onHandle, std::span<CNoteEvent* const> inside)
{
    if (onHandle != 0) {
        // Each half only takes the other's handle: nothing of the note-on
        // is read.
        static_cast<CNoteEvent*>(track.EventAt(offHandle))->SetPartnerHandle(onHandle);
        static_cast<CNoteEvent*>(track.EventAt(onHandle))->SetPartnerHandle(offHandle);
        // Without the overlap switch the notes inside the new one go, but
        // only once the pairing succeeded: a stray note-off must not take
        // earlier notes with it.
        if (!ctx.m_bOverlap) {
            for (CNoteEvent* note : inside)
                DropNote(ctx, track, note);
        }
        return offHandle;
    }
    if (ctx.m_bOverlap)
        return offHandle;
    track.TakeEvent(offHandle);
    return 0;
}

std::uint16_t CNoteEvent::InsertInTrack(CMidiContext& ctx, CMidiTrack& track, bool forward,
                                        bool replace, std::uint16_t hint, std::int32_t extra,
                                        bool select, bool notify)
{
    std::int32_t duration = extra;
    if (duration == 0)
        duration = std::max(ctx.m_nSnapStep, 1);
    CMidiSequence& sequence = ctx.GetSequence();
    if (select)
        sequence.ClearSelection(ctx, nullptr);
    if (IsPaired())
        return CMidiEvent::InsertInTrack(ctx, track, forward, replace, hint, 0, true, true);

    // The partner is a copy of this note's own class: a score's note keeps
    // its voice and velocities in both halves.
    const CMidiEventPtr copy = CloneEvent();
    if (copy == nullptr)
        return 0;
    auto& partner = static_cast<CNoteEvent&>(*copy);
    partner.SetOn(!IsNoteOn());
    const CNoteEvent* on = this;
    const CNoteEvent* off = &partner;
    if (IsNoteOn()) {
        partner.m_nTimeOffset = m_nTimeOffset + duration;
    } else {
        partner.m_nTimeOffset = std::max(m_nTimeOffset - duration, 0);
        std::swap(on, off);
    }

    const std::uint16_t onHandle = on->InsertCopy(ctx, track, false, hint);
    if (onHandle == 0)
        return 0;
    auto* onEvent = static_cast<CNoteEvent*>(track.EventAt(onHandle));
    const std::uint16_t offHandle = off->InsertCopy(ctx, track, false, hint);
    if (offHandle == 0) {
        DropNote(ctx, track, onEvent);
        return 0;
    }
    auto* offEvent = static_cast<CNoteEvent*>(track.EventAt(offHandle));
    assert(onEvent->PartnerHandle() == offHandle && offEvent->PartnerHandle() == onHandle);
    for (CNoteEvent* event : {onEvent, offEvent}) {
        if (select)
            event->CMidiEvent::Select(ctx, true, false, nullptr);
        event->RecordInsert(ctx, nullptr);
    }

    track.ResortEvent(ctx, onHandle);
    track.ResortEvent(ctx, offHandle);
    if (!ctx.m_bOverlap && track.ResolveNoteOverlaps(ctx, onHandle) == kHintEventsRemoved)
        return 0;

    if (select)
        sequence.SetSelectionRange(ctx, ctx.m_nRangeStart, ctx.m_nRangeStart, 0, 0xFFFFFFFF);
    if (notify) {
        CMidiHint object;
        object.nTrack = track.GetNumber();
        object.aEvents = {onEvent, offEvent};
        ctx.Notify(nullptr, kHintEventsInserted, &object);
    }
    ctx.SetModifiedFlag();
    return onHandle;
}
