/*
 * Owns one track's events in a list addressed by 16-bit handles, where handle 0 means no event,
 * and keeps that list in time order. Events enter and leave through the adopt and take methods,
 * which pass ownership between smart pointers and the list. Each event's channel is counted in the
 * track, the context and the sequence, and the first use of a channel in a track can pick an
 * output for it. After an edit, the resort step puts an event back at its place by time, and the
 * overlap step trims, splits or deletes older notes that collide with a new one. The voice pairs
 * and colours serve the display and depend on the context's colour mode.
 */
#include "midi/sequence/midi_track.h"

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/note_event.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

// The console's colours of voice rows, as 0x00BBGGRR.
constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Red sits in the low byte: rgb(255, 128, 0) gives 0x000080FF.
    return r | g << 8 | b << 16;
}
// Lookups mask the index with 0x0F, so the table has to keep sixteen entries.
constexpr std::array<std::uint32_t, 16> kVoicePalette = {
    rgb(0, 0, 0),       rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(0, 0, 255),
    rgb(0, 255, 255),   rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 128, 0),
    rgb(128, 128, 128), rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(0, 0, 128),
    rgb(0, 128, 128),   rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
};

} // namespace

CMidiTrack::CMidiTrack()
{
    // Each channel starts on the output of the same number on port 0; an entry holds the port
    // above bit 3 and the channel in the low four bits.
    for (int c = 0; c < 16; ++c)
        m_awChannelMap[c] = static_cast<std::uint16_t>(c);
    // 0xFF in either byte of a pair means that half is unset, so 0xFFFF is an empty pair.
    m_awVoicePairs.fill(0xFFFF);
}

CMidiTrack::~CMidiTrack()
{
    // Without a context the events are freed but their OnRemove is not run, so no counts are
    // updated during destruction.
    DeleteEvents(nullptr);
}

void CMidiTrack::DeleteEvents(CMidiContext* ctx)
{
    // Every event goes: the list is emptied at once, not node by node, which
    // for a large song took as long as a sixth of reading it.
    std::uint16_t h = m_Events.GetTail();
    // Step moves h on before the event is handed out, so the event can be freed inside the loop.
    while (auto* event = static_cast<CMidiEvent*>(m_Events.Step(h, false))) {
        const CMidiEventPtr owned(event);
        if (ctx != nullptr)
            owned->OnRemove(*ctx);
    }
    // The nodes go only after the walk, which still needs them to step from one event to the next.
    m_Events.RemoveAll();
}

// Takes ownership and inserts next to `handle`, returning the new handle or 0. On failure the
// event is destroyed with the by-value pointer, so the caller must not keep a raw pointer to it.
std::uint16_t CMidiTrack::AdoptEvent(CMidiEventPtr event, bool after, std::uint16_t handle)
{
    if (event == nullptr)
        return 0;
    const std::uint16_t h =
        after ? m_Events.InsertAfter(handle, event.get()) : m_Events.InsertBefore(handle, event.get());
    if (h == 0)
        return 0;
    // The event learns its handle and its track's number here; channel counts and notifications
    // are left to the caller.
    event->m_wHandle = h;
    event->m_nTrackSlot = m_nNumber;
    event.release(); // the list holds it now
    return h;
}

// Puts an event at one particular handle. Unlike AdoptEvent it gives the event back when the
// handle is occupied or cannot be set, so a null result for a non-null event means success.
CMidiEventPtr CMidiTrack::AdoptEventAt(CMidiEventPtr event, std::uint16_t handle)
{
    if (event == nullptr || m_Events.GetAt(handle) != nullptr ||
        m_Events.SetAt(handle, event.get()) == 0)
        return event;
    event->m_wHandle = handle;
    event->m_nTrackSlot = m_nNumber;
    event.release(); // the list holds it now
    return nullptr;
}

// Unlinks the event and gives it to the caller without running OnRemove, so use counts stay as
// they were. The pointer is read first because the handle no longer leads to the event after
// Remove. Dropping the result destroys the event.
CMidiEventPtr CMidiTrack::TakeEvent(std::uint16_t handle)
{
    auto* event = static_cast<CMidiEvent*>(m_Events.GetAt(handle));
    if (event == nullptr)
        return nullptr;
    m_Events.Remove(handle);
    return CMidiEventPtr(event);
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

// Counts one more use of a channel at three levels: this track, the whole song in the context, and
// the channel masks. With `edited` the separate edited counts rise as well, so the matching
// uncount needs the same flag.
void CMidiTrack::CountChannelUse(CMidiContext& ctx, int channel, bool edited)
{
    channel &= 0x0F;
    const std::uint32_t bit = 1u << channel;
    m_dwChannelMask |= bit;
    // Only the step from 0 to 1 assigns an output and notifies. While a file is being read, the
    // map is left as it stands.
    if (m_adwUseCount[channel]++ == 0) {
        if (!ctx.m_bReadingFile)
            AssignChannel(ctx, channel);
        // The value packs the low byte of the track number above bit 15 and the channel below:
        // track 3, channel 9 gives 0x00030009.
        ctx.NotifyControls(kControlChannelUsed,
                           static_cast<std::uint8_t>(m_nNumber) << 16 | channel);
    }
    ++ctx.m_anChannelUse[channel];
    ctx.GetSequence().m_dwChannelMask |= bit;
    if (edited) {
        ++m_abEditedCount[channel];
        ++ctx.m_anEditedChannelUse[channel];
    }
}

// Reverses CountChannelUse, but leaves the channel map alone, so a channel used again starts from
// the output it had. Counts already at 0 stay there instead of wrapping.
void CMidiTrack::UncountChannelUse(CMidiContext& ctx, int channel, bool edited)
{
    channel &= 0x0F;
    const std::uint32_t bit = 1u << channel;
    if (m_adwUseCount[channel] != 0 && --m_adwUseCount[channel] == 0) {
        m_dwChannelMask &= ~bit;
        ctx.NotifyControls(kControlChannelUnused,
                           static_cast<std::uint8_t>(m_nNumber) << 16 | channel);
    }
    // The sequence's mask bit depends on the song-wide count, since another track may still use
    // the channel after this one has stopped.
    if (ctx.m_anChannelUse[channel] != 0 && --ctx.m_anChannelUse[channel] == 0)
        ctx.GetSequence().m_dwChannelMask &= ~bit;
    if (edited) {
        if (m_abEditedCount[channel] != 0)
            --m_abEditedCount[channel];
        if (ctx.m_anEditedChannelUse[channel] != 0)
            --ctx.m_anEditedChannelUse[channel];
    }
}

// Resets this track's own counts only; the context's totals and the sequence's mask are not
// reduced.
void CMidiTrack::ClearChannelCounts()
{
    m_dwChannelMask = 0;
    m_adwUseCount.fill(0);
    m_abEditedCount.fill(0);
}

// Gives a newly used channel an output that no other used channel holds, then lets an output
// without a program inherit program, volume and pan from a neighbouring channel.
void CMidiTrack::AssignChannel(CMidiContext& ctx, int channel)
{
    channel &= 0x0F;
    const CMidiSequence& sequence = ctx.GetSequence();
    // Looks through the track array, not the extra tracks. The channel being assigned is skipped
    // because its count is already above 0 and it would otherwise collide with itself.
    const auto usedElsewhere = [&](std::uint16_t candidate) {
        for (int slot = 0; slot < sequence.GetTrackArraySize(); ++slot) {
            const CMidiTrack* track = sequence.GetTrackBySlot(slot);
            if (track == nullptr)
                continue;
            for (int c = 0; c < 16; ++c) {
                if (track == this && c == channel)
                    continue;
                if (track->m_adwUseCount[static_cast<std::size_t>(c)] != 0 &&
                    track->m_awChannelMap[static_cast<std::size_t>(c)] == candidate)
                    return true;
            }
        }
        return false;
    };

    const std::uint16_t entry = m_awChannelMap[static_cast<std::size_t>(channel)];
    const std::uint16_t port = entry >> 4;
    std::uint16_t candidate = entry;
    // The search goes upward from the current entry and stays on its port: with entry 0x12 and
    // both 0x12 and 0x13 taken, the result is 0x14. If nothing up to channel 15 is free, the last
    // candidate, channel 15 of the port, is used.
    for (int i = entry & 0x0F; i <= 15; ++i) {
        candidate = static_cast<std::uint16_t>(port << 4 | i);
        if (!usedElsewhere(candidate))
            break;
    }
    if (candidate != entry)
        m_awChannelMap[static_cast<std::size_t>(channel)] = candidate;

    CMidiChannelSettings& target = ctx.ChannelSettings(candidate);
    // 0xFF stands for no program yet; an output that already has one keeps its sound.
    if (target.bProgram != 0xFF)
        return;

    // The neighbour whose sound the new output takes: the nearest used
    // channel below in this track, else the highest used one of the track
    // in the slot before.
    const CMidiTrack* neighbourTrack = nullptr;
    int neighbourChannel = -1;
    for (int c = channel - 1; c >= 0; --c) {
        if (m_adwUseCount[static_cast<std::size_t>(c)] != 0) {
            neighbourTrack = this;
            neighbourChannel = c;
            break;
        }
    }
    // As a byte, the number of an extra track is 128 or more (~0 becomes 0xFF), so the test below
    // 127 keeps extra tracks from looking for a previous slot.
    const int number = static_cast<std::uint8_t>(m_nNumber);
    if (neighbourTrack == nullptr && number > 0 && number < 127 &&
        number - 1 < sequence.GetTrackArraySize()) {
        const CMidiTrack* previous = sequence.GetTrackBySlot(number - 1);
        for (int c = 15; previous != nullptr && c >= 0; --c) {
            if (previous->m_adwUseCount[static_cast<std::size_t>(c)] != 0) {
                neighbourTrack = previous;
                neighbourChannel = c;
                break;
            }
        }
    }
    if (neighbourTrack == nullptr)
        return;
    const CMidiChannelSettings& source = ctx.ChannelSettings(
        neighbourTrack->m_awChannelMap[static_cast<std::size_t>(neighbourChannel)]);
    if (source.bProgram == 0xFF)
        return;

    const std::uint32_t p = (candidate >> 4) & 0x1F;
    const std::uint32_t ch = candidate & 0x0F;
    target.bFlags |= CMidiChannelSettings::kProgramSet;
    target.bProgram = source.bProgram;
    // The message holds the port from bit 24 and the status in the low byte, with the data bytes
    // between: port 1, channel 2, program 5 gives 0x010005C2. Volume and pan below use controllers
    // 7 and 10 with the value from bit 16, so volume 100 there gives 0x016407B2.
    ctx.SendTimerMessage(p << 24 | std::uint32_t{source.bProgram} << 8 | 0xC0 | ch, 0);
    if (source.bVolume != target.bVolume) {
        target.bVolume = source.bVolume;
        target.bFlags |= CMidiChannelSettings::kVolumeSet;
        ctx.SendTimerMessage(p << 24 | std::uint32_t{source.bVolume} << 16 | 7 << 8 | 0xB0 | ch, 0);
    }
    if (source.bPan != target.bPan) {
        target.bPan = source.bPan;
        target.bFlags |= CMidiChannelSettings::kPanSet;
        ctx.SendTimerMessage(p << 24 | std::uint32_t{source.bPan} << 16 | 10 << 8 | 0xB0 | ch, 0);
    }
    // Comes last because it carries the flags that the steps above have just completed.
    ctx.SendTimerMessage(0x81000000u | std::uint32_t{candidate & 0x7FFu} << 12 | target.bFlags, 0);
}

// Registers a pair, `b0` in the low byte and `b1` in the high byte, and returns its index. Index 0
// is also the answer when the context is unbound in modes 2 and 5, or when all sixteen places are
// taken.
int CMidiTrack::AddVoicePort(CMidiContext& ctx, std::uint8_t b0, std::uint8_t b1, int mode)
{
    if (mode == 0) {
        if (m_wVoicePairCount == 0) {
            // Only the high byte is set; the low byte keeps its value, 0xFF in a new track. Once a
            // pair exists, mode 0 changes nothing.
            m_awVoicePairs[0] = static_cast<std::uint16_t>((m_awVoicePairs[0] & 0x00FF) | b1 << 8);
            m_wVoicePairCount = 1;
        }
        return 0;
    }
    if (mode == 2 || mode == 5) {
        if (!ctx.IsBound())
            return 0;
        std::uint8_t staff = 255;
        // A result of 0 supplies the staff, and the track is reduced to one pair made of that
        // staff and `b1`. With any other result the pair is registered as in the remaining modes.
        if (ctx.QueryTrackStaff(static_cast<std::uint8_t>(m_nNumber), staff) == 0) {
            m_awVoicePairs.fill(0xFFFF);
            m_awVoicePairs[0] = static_cast<std::uint16_t>(staff | b1 << 8);
            m_wVoicePairCount = 1;
            return 0;
        }
    }
    const auto pair = static_cast<std::uint16_t>(b0 | b1 << 8);
    // A pair already present is reused, so equal pairs share an index.
    for (int i = 0; i < m_wVoicePairCount; ++i) {
        if (m_awVoicePairs[static_cast<std::size_t>(i)] == pair)
            return i;
    }
    if (m_wVoicePairCount >= 16)
        return 0;
    m_awVoicePairs[m_wVoicePairCount] = pair;
    return m_wVoicePairCount++;
}

int CMidiTrack::GetVoiceCount(CMidiContext& ctx) const
{
    const int n = ctx.m_nVoiceCount;
    if (!ctx.IsBound())
        return n;
    // A track without registered pairs counts as having four.
    const int pairs = m_wVoicePairCount != 0 ? m_wVoicePairCount : 4;
    switch (ctx.GetColorMode()) {
    case 1:
        return std::min(n, 4);
    case 2:
        return std::min(pairs, n);
    case 4:
        return 4;
    case 5:
        return pairs;
    default:
        return n;
    }
}

// Chooses the colour of a voice row. Unbound, or with an index that has no pair, it comes from the
// palette by index; modes 0, 4 and 5 give black.
std::uint32_t CMidiTrack::GetVoiceColor(CMidiContext& ctx, int index) const
{
    const auto palette = [](int i) { return kVoicePalette[static_cast<std::size_t>(i & 0x0F)]; };
    if (!ctx.IsBound())
        return palette(index);
    const int mode = ctx.GetColorMode();
    if (mode == 0 || mode == 4 || mode == 5)
        return 0;
    if (index < 0 || index >= m_wVoicePairCount)
        return palette(index);
    const std::uint16_t pair = m_awVoicePairs[static_cast<std::size_t>(index)];
    // Mode 2 takes the voice from the high byte and asks the context for its colour; the other
    // modes use the low byte as a palette index, so 17 wraps to entry 1.
    if (mode == 2) {
        const int voice = pair >> 8;
        return voice == 0xFF ? 0 : ctx.GetScoreVoiceColor(voice);
    }
    const int first = pair & 0xFF;
    return first == 0xFF ? palette(0) : palette(first);
}

// Copies the first track name event into `buffer` and returns its length; a later name is not
// considered even if the first is empty. Without bit 2 in `flags` the result is an empty string.
int CMidiTrack::GetDisplayName(char* buffer, int length, int flags) const
{
    if (buffer == nullptr || length <= 0)
        return 0;
    std::memset(buffer, 0, static_cast<std::size_t>(length));
    if (!(flags & 4))
        return 0;
    std::uint16_t h = m_Events.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(m_Events.Step(h, true))) {
        const CMetaEvent* meta = AsMetaEvent(event);
        if (meta == nullptr || meta->GetType() != kMetaTrackName)
            continue;
        // One byte is kept for the terminator, which the memset has already written: a 12-byte
        // name in a buffer of 8 yields 7 characters.
        const auto n = static_cast<int>(
            std::min<std::uint32_t>(meta->GetLength(), static_cast<std::uint32_t>(length - 1)));
        if (n > 0)
            std::memcpy(buffer, meta->GetDataBlock(), static_cast<std::size_t>(n));
        // Measured on the copy, so a zero byte inside the name ends it early.
        return static_cast<int>(std::strlen(buffer));
    }
    return 0;
}

bool CMidiTrack::HasLyrics() const
{
    // Locking needs a non-const list, though the walk changes no event. The loop leaves by break
    // rather than return so that Unlock always runs.
    CEventList& list = const_cast<CEventList&>(m_Events);
    list.Lock();
    bool found = false;
    std::uint16_t h = list.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
        if (event->IsMetaType(kMetaLyric)) {
            found = true;
            break;
        }
    }
    list.Unlock();
    return found;
}

void CMidiTrack::RemoveAllEvents(CMidiContext& ctx)
{
    DeleteEvents(&ctx);
}

// Moves one event to its place by time after its time has changed, assuming the others are in
// order. Returns true only when this event moved; a shifted end of track is not reported.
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
    // An event at 500 behind an end of track at 400 pulls the end to 500. The old state is
    // recorded before the time changes, and the event being sorted is exempt when it is itself the
    // end.
    if (end != nullptr && end != event && end->GetAbsoluteTime() < t) {
        end->RecordChange(ctx, nullptr);
        end->SetTime(ctx, t);
        if (m_Events.GetTail() != endHandle) {
            // Target handle 0 means the end of the list.
            m_Events.MoveBefore(0, endHandle);
            end->NotifyEvent(ctx, kHintEventMoved, nullptr, 0);
        } else {
            end->NotifyEvent(ctx, kHintEventChanged, nullptr, 0);
        }
    }
    if (t > ctx.GetSongLength())
        ctx.SetSongLength(t, true, true, nullptr);
    // The end time only grows here; moving the last event earlier does not lower it.
    m_nEndTime = std::max(m_nEndTime, t);

    // Both tests are strict, so events at the same tick are not passed. An end of track counts as
    // later than everything, which keeps other events in front of it.
    const auto isBefore = [t](const CMidiEvent* e) {
        return !e->IsEndOfTrack() && e->GetAbsoluteTime() < t;
    };
    const auto isAfter = [t](const CMidiEvent* e) {
        return e->IsEndOfTrack() || e->GetAbsoluteTime() > t;
    };

    const CMidiEvent* next = EventAt(m_Events.GetNext(handle));
    if (next != nullptr && isBefore(next)) {
        // Going forward, an event at 200 followed by 100, 200 and 300 lands after the 100 and
        // before the other 200. If h runs out at 0, the event goes to the end.
        std::uint16_t h = m_Events.GetNext(handle);
        while (h != 0 && isBefore(EventAt(h)))
            h = m_Events.GetNext(h);
        event->RecordChange(ctx, nullptr);
        m_Events.MoveBefore(h, handle);
        return true;
    }
    const CMidiEvent* previous = EventAt(m_Events.GetPrev(handle));
    if (previous != nullptr && isAfter(previous)) {
        // Going backward, the event lands behind the last one that is not later; with h at 0 it
        // becomes the first.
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
    // Notes that only touch do not overlap: A from 0 to 96 and B from 96 to 192 both stay. An A
    // without positive length is left alone too.
    if (!(a0 < a1) || a1 <= b0 || a0 >= b1)
        return false;
    CEventList& list = track.GetEvents();

    // B always keeps its span. With B from 96 to 192, an A from 0 to 480 becomes 0 to 96 and 192
    // to 480, one from 0 to 150 becomes 0 to 96, one from 150 to 300 becomes 192 to 300, and one
    // from 100 to 180 is deleted, as is one equal to B.
    if (a0 < b0) {
        if (b1 < a1) {
            // B inside A: A ends where B starts and resumes where B ends.
            a.on->RecordChange(ctx, nullptr);
            a.off->RecordChange(ctx, nullptr);
            CMidiEventPtr offCopy = a.off->CloneEvent();
            CMidiEventPtr onCopy = a.on->CloneEvent();
            if (offCopy == nullptr || onCopy == nullptr)
                return false;
            auto* newOff = static_cast<CNoteEvent*>(offCopy.get());
            auto* newOn = static_cast<CNoteEvent*>(onCopy.get());
            // The clones must not carry over the selection state of the events they were copied
            // from.
            newOff->ForgetSelection();
            newOn->ForgetSelection();
            newOff->SetTime(ctx, b0);
            newOn->SetTime(ctx, b1);
            // The new note-off goes directly before B's note-on and the new note-on directly after
            // B's note-off, so the list stays in time order without a resort.
            const std::uint16_t offHandle =
                track.AdoptEvent(std::move(offCopy), false, b.on->GetHandle(0));
            if (offHandle == 0)
                return false;
            if (track.AdoptEvent(std::move(onCopy), true, b.off->GetHandle(0)) == 0) {
                // Takes the first half out again and destroys it; A's partners have not been
                // touched yet, so the old note is still paired.
                track.TakeEvent(offHandle);
                return false;
            }
            // Partners are crossed over: the old note-on now ends at the new note-off, and the new
            // note-on ends at the old note-off.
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
            // The moved note-off shares its tick with B's note-on and has to stand before it, so
            // that the old note ends before the new one starts.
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

// Makes room for the note whose note-on is at `handle`. Returns the removed hint when that note
// itself was deleted, the changed hint when another note was altered, and 0 when nothing happened
// or the context permits overlaps.
int CMidiTrack::ResolveNoteOverlaps(CMidiContext& ctx, std::uint16_t handle)
{
    if (ctx.m_bOverlap)
        return 0;
    CMidiEvent* event = EventAt(handle);
    CNoteEvent* on = AsNoteEvent(event);
    // A note's partner stands in the note's own track: read through this
    // track, not found again through the song for every note passed.
    if (on == nullptr || !on->IsNoteOn() || on->GetPartnerIn(*this) == nullptr) {
        if (event != nullptr)
            event->Delete(ctx, this, true, nullptr);
        return kHintEventsRemoved;
    }
    CNoteEvent* off = on->GetPartnerIn(*this);
    // A note of no length is removed instead of being compared with others.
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
        // A note that began before B is met at its note-off, whose partner gives the start. This
        // finds even a note that encloses B, because the walk goes on past B's end.
        CNoteEvent* partner = note->GetPartnerIn(*this);
        if (partner == nullptr)
            continue;
        NoteSpan a = note->IsNoteOn() ? NoteSpan{note, partner} : NoteSpan{partner, note};
        // The walk stops at a matching note that starts at or after B's end; the test is on the
        // note-on, so a late note-off does not stop it.
        if (a.on->GetAbsoluteTime() >= end)
            break;
        // A note can be met at both its note-on and its note-off, and must be resolved only once.
        if (std::none_of(notes.begin(), notes.end(),
                         [&](const NoteSpan& s) { return s.on == a.on; }))
            notes.push_back(a);
    }
    bool changed = false;
    for (const NoteSpan& a : notes)
        changed |= resolvePair(ctx, *this, a, NoteSpan{on, off});
    return changed ? kHintEventChanged : 0;
}
