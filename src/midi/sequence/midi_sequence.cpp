/*
 * Keeps a song's tracks, its event selection and its undo and redo lists, and makes the edits that
 * concern whole tracks or the document's state in CMidiContext. Ordinary and extra tracks sit in
 * two arrays whose entries may be null, so a track keeps its slot when another one goes, while its
 * ordinal counts the existing tracks before it. CreateTrack and DeleteTrack empty the time range
 * and the selection before they touch the array, then shift the later ordinals, and wrap the
 * change in an edit group when it is recorded. A time selection passes from SetSelectionRange
 * through the context to SelectEventsInRange.
 */
#include "midi/sequence/midi_sequence.h"

#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/note_event.h"
#include "midi/sequence/track_edit_record.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

CMidiSequence::CMidiSequence() = default;

// The body runs before the members are destroyed, so the three lists are emptied while the tracks
// and their events still exist.
CMidiSequence::~CMidiSequence()
{
    // Undo records may hold events of the tracks; they go first.
    ClearEditList(&m_UndoList);
    ClearEditList(&m_RedoList);
    m_Selection.RemoveAll();
}

CMidiTrack* CMidiSequence::GetTrackBySlot(int slot) const
{
    // Reducing the slot to a byte lets the negative numbers of extra tracks through: -3 becomes
    // 0xFD, has bit 7 set, and its complement is index 2.
    slot &= 0xFF;
    if (slot == kNoTrack)
        return nullptr;
    if (slot & 0x80) {
        const std::size_t index = static_cast<std::uint8_t>(~slot);
        // An index past the end throws, while an empty entry inside the array gives null; callers
        // have to expect both.
        if (index >= m_aExtraTracks.size())
            throw std::out_of_range("extra track " + std::to_string(index) + " of " +
                                    std::to_string(m_aExtraTracks.size()));
        return m_aExtraTracks[index].get();
    }
    if (slot > kNoTrack)
        return nullptr;
    if (static_cast<std::size_t>(slot) >= m_aTracks.size())
        throw std::out_of_range("track " + std::to_string(slot) + " of " +
                                std::to_string(m_aTracks.size()));
    return m_aTracks[static_cast<std::size_t>(slot)].get();
}

// Empty entries are left out, so the result can be smaller than the highest slot plus one and is
// no bound for a loop over slots.
int CMidiSequence::GetTrackCount() const
{
    return static_cast<int>(std::count_if(m_aTracks.begin(), m_aTracks.end(),
                                          [](const auto& t) { return t != nullptr; }));
}

// Returns the track at `slot`, making it when the entry is empty; a track already there comes back
// unchanged. kNoTrack asks for the slot after the last entry, and null means that the slot is out
// of range.
CMidiTrack* CMidiSequence::InsertTrack(int slot)
{
    if (slot == kNoTrack)
        slot = static_cast<int>(m_aTracks.size());
    if (slot < 0 || slot >= kNoTrack)
        return nullptr;
    const auto index = static_cast<std::size_t>(slot);
    // Slot 5 in an array of two entries grows it to six and leaves 2, 3 and 4 null.
    if (index >= m_aTracks.size())
        m_aTracks.resize(index + 1);
    if (m_aTracks[index] == nullptr) {
        m_aTracks[index] = std::make_unique<CMidiTrack>();
        m_aTracks[index]->SetNumber(slot);
        // The ordinal is the number of existing tracks below: with slots 0 and 3 filled, a track
        // made at 5 gets ordinal 2. Tracks above are not renumbered here; CreateTrack does that
        // through ShiftOrdinalsAfter.
        int ordinal = 0;
        for (std::size_t i = 0; i < index; ++i)
            ordinal += m_aTracks[i] != nullptr ? 1 : 0;
        m_aTracks[index]->SetOrdinal(ordinal);
    }
    return m_aTracks[index].get();
}

CMidiTrack* CMidiSequence::InsertExtraTrack(int index)
{
    // The limit keeps bit 7 set in the low byte of ~index, which is how GetTrackBySlot and
    // DeleteTrack recognise an extra track. Index 0 gets number -1, index 0x7F gets -128.
    if (index < 0 || index >= 0x80)
        return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (i >= m_aExtraTracks.size())
        m_aExtraTracks.resize(i + 1);
    if (m_aExtraTracks[i] == nullptr) {
        m_aExtraTracks[i] = std::make_unique<CMidiTrack>();
        m_aExtraTracks[i]->SetNumber(~index);
    }
    return m_aExtraTracks[i].get();
}

void CMidiSequence::DeleteAllTracks(CMidiContext& ctx)
{
    for (auto* tracks : {&m_aTracks, &m_aExtraTracks}) {
        // The events are removed explicitly because RemoveAllEvents needs the context, which a
        // track's destructor is not given.
        for (auto& track : *tracks) {
            if (track != nullptr)
                track->RemoveAllEvents(ctx);
        }
        tracks->clear();
    }
    m_dwChannelMask = 0;
}

// Deselects from the tail until the list is empty and gathers the events on the way, so that the
// views get one hint for the whole change and none when nothing was selected.
void CMidiSequence::ClearSelection(CMidiContext& ctx, const void* view)
{
    CMidiHint hint;
    while (auto* event = static_cast<CMidiEvent*>(m_Selection.GetTailItem())) {
        hint.aEvents.push_back(event);
        event->Select(ctx, false, false, view);
        // An event whose selection handle does not name its node would stay
        // at the tail for ever.
        if (m_Selection.GetTailItem() == event)
            m_Selection.RemoveTail();
    }
    if (!hint.aEvents.empty())
        ctx.Notify(view, kHintSelection, &hint);
}

// The handle kept in the event must still lead to this very event in the selection list; otherwise
// another event's node would be removed. False means that the event was null or not selected.
bool CMidiSequence::RemoveFromSelection(CMidiEvent* event)
{
    if (event == nullptr || event->m_wSelHandle == 0 ||
        m_Selection.GetAt(event->m_wSelHandle) != event)
        return false;
    m_Selection.Remove(event->m_wSelHandle);
    event->m_wSelHandle = 0;
    return true;
}

// Starts are taken from everything but note offs and ends from everything but note ons. A note
// from 100 to 196 with a controller at 240 gives 100 to 240. An empty selection leaves the start
// at INT_MAX and the end at 0.
CMidiRange CMidiSequence::GetSelectionTimeRange(CMidiContext& ctx) const
{
    CMidiRange range{INT_MAX, 0, 0, 0};
    bool any = false;
    std::uint16_t h = m_Selection.GetHead();
    while (auto* event = static_cast<CMidiEvent*>(m_Selection.Step(h, true))) {
        const std::int32_t t = event->GetTime(ctx);
        if (!event->IsNoteOff() || !event->IsNote())
            range.nStart = std::min(range.nStart, t);
        if (!event->IsNoteOn()) {
            // The first end time replaces the initial 0 outright; later ones can only raise it.
            range.nEnd = any ? std::max(range.nEnd, t) : t;
            any = true;
        }
    }
    return range;
}

// Sets the document's time range and selects the events in it. INT_MAX for either end keeps the
// context's present value, and reversed ends are swapped. Equal ends make an empty range, which
// deselects the tracks; CreateTrack and DeleteTrack use that.
void CMidiSequence::SetSelectionRange(CMidiContext& ctx, std::int32_t start, std::int32_t end,
                                      int /*spare*/, std::uint32_t channelMask)
{
    if (start == INT_MAX)
        start = ctx.m_nRangeStart;
    if (end == INT_MAX)
        end = ctx.m_nRangeEnd;
    if (end < start)
        std::swap(start, end);

    std::vector<CMidiTrack*> tracks;
    for (auto& track : m_aTracks) {
        if (track != nullptr)
            tracks.push_back(track.get());
    }
    // The state before the change is kept because a track that loses its selection below must
    // still be repainted.
    std::vector<bool> wasSelected;
    bool anySelected = false;
    for (CMidiTrack* track : tracks) {
        wasSelected.push_back(track->IsSelectedTrack());
        anySelected |= track->IsSelectedTrack();
    }
    const bool empty = start >= end;
    // A range needs tracks to act on: when none was selected a non-empty range selects them all,
    // otherwise the existing choice stands.
    for (CMidiTrack* track : tracks) {
        if (empty)
            track->SetFlags(track->GetFlags() & ~CMidiTrack::kSelected);
        else if (!anySelected)
            track->SetFlags(track->GetFlags() | CMidiTrack::kSelected);
    }

    // The old range is copied before it is overwritten, for the repaint below. The new one must be
    // in the context before SelectEventsInRange runs, since that reads it from there.
    const CMidiRange oldRange{ctx.m_nRangeStart, 0, ctx.m_nRangeEnd, 0};
    ctx.m_nRangeStart = start;
    ctx.m_nRangeEnd = end;
    SelectEventsInRange(ctx, channelMask);

    std::vector<CMidiRange> repaint;
    const CMidiRange newRange{start, 0, end, 0};
    // The ends are compared directly because CMidiRange::IsEmpty would call these ranges empty
    // whatever their times: their top and bottom are both 0.
    const bool oldEmpty = oldRange.nStart >= oldRange.nEnd;
    // Overlapping or touching ranges are repainted as one: 0 to 384 followed by 192 to 576 gives 0
    // to 576. Separate ranges, such as 0 to 96 and 192 to 288, stay two entries, so the gap is not
    // repainted.
    if (!oldEmpty && !empty && oldRange.nStart <= end && start <= oldRange.nEnd) {
        repaint.push_back({std::min(oldRange.nStart, start), 0, std::max(oldRange.nEnd, end), 0});
    } else {
        if (!oldEmpty)
            repaint.push_back(oldRange);
        if (!empty)
            repaint.push_back(newRange);
    }
    if (repaint.empty())
        return;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (!wasSelected[i] && !tracks[i]->IsSelectedTrack())
            continue;
        CMidiHint hint;
        hint.nTrack = tracks[i]->GetNumber();
        hint.aRanges = repaint;
        ctx.Notify(nullptr, kHintRangeRepaint, &hint);
    }
}

// Adds to the selection and deselects nothing. The range is half open, so an event exactly at its
// end stays out.
void CMidiSequence::SelectEventsInRange(CMidiContext& ctx, std::uint32_t channelMask)
{
    const std::int32_t start = ctx.m_nRangeStart;
    const std::int32_t end = ctx.m_nRangeEnd;
    if (start >= end)
        return;
    const auto inRange = [start, end](std::int32_t t) { return t >= start && t < end; };
    for (auto& track : m_aTracks) {
        if (track == nullptr || !track->IsSelectedTrack())
            continue;
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true))) {
            const int channel = event->GetChannel();
            // Bits 0 to 15 of the mask stand for the channels, and bit 16 for events whose channel
            // number is 16 or more. Channel 9 is tested with 0x200.
            const std::uint32_t bit = channel < 16 ? 1u << channel : 1u << 16;
            if ((channelMask & bit) == 0 || !inRange(event->GetAbsoluteTime()))
                continue;
            // A note is decided at its note off, and both halves must lie in the range, so that it
            // is handled once. With a range of 0 to 384, a note from 300 to 384 is not selected
            // because its end fails the test.
            if (event->IsNote()) {
                const CMidiEvent* partner = event->GetPartner(ctx);
                if (event->IsNoteOff() && partner != nullptr && inRange(partner->GetAbsoluteTime()))
                    event->Select(ctx, true, false, nullptr);
                continue;
            }
            event->Select(ctx, true, false, nullptr);
        }
    }
}

// Finds the tempo in force at `tick` by walking the first track backwards, so the first match is
// the latest one at or before the tick. Returns the handle of that event, or 0 with a tempo
// derived from the time base when there is none.
std::uint16_t CMidiSequence::GetTempoAt(CMidiContext& ctx, std::uint32_t& tempo,
                                        std::int32_t tick) const
{
    const CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track != nullptr) {
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetTail();
        while (h != 0) {
            // Step moves `h` on to the previous node, so the handle of the event being looked at
            // is saved first.
            const std::uint16_t at = h;
            auto* event = static_cast<CMidiEvent*>(list.Step(h, false));
            if (event->GetAbsoluteTime() > tick)
                continue;
            const CMetaEvent* meta = AsMetaEvent(event);
            // The length is tested before the tempo is read, since a tempo event carries three
            // data bytes; events whose bar is -1 are passed over as well.
            if (meta == nullptr || meta->GetType() != kMetaTempo || meta->GetLength() < 3 ||
                meta->GetBar() == -1)
                continue;
            tempo = meta->GetStoredTempo();
            if (tempo == 0)
                tempo = CMidiContext::kDefaultTempo;
            return at;
        }
    }
    // With 384 ticks to the whole note and a time base of 192 this gives 500000. The product is
    // formed in 64 bits because 20000 ticks would already exceed 32 bits.
    tempo = ctx.m_wTimeBase != 0 ? static_cast<std::uint32_t>(std::uint64_t{ctx.m_wWholeNoteTicks} *
                                                              250000 / ctx.m_wTimeBase)
                                 : CMidiContext::kDefaultTempo;
    // The integer division can come out as 0, which is replaced like a stored tempo of 0 above.
    if (tempo == 0)
        tempo = CMidiContext::kDefaultTempo;
    return 0;
}

// Takes ownership in either case: when the array is full, kNoTrack is returned and the track is
// destroyed with the parameter.
int CMidiSequence::AppendTrack(std::unique_ptr<CMidiTrack> track)
{
    const int slot = static_cast<int>(m_aTracks.size());
    if (track == nullptr || slot >= kMaxTracks)
        return kNoTrack;
    track->SetNumber(slot);
    track->SetOrdinal(slot);
    m_aTracks.push_back(std::move(track));
    return slot;
}

// Empties the song and puts the context back to its starting values. The selection and the undo
// lists go first, while the events they may refer to still exist.
void CMidiSequence::DeleteContents(CMidiContext& ctx)
{
    m_Selection.RemoveAll();
    ClearEditList(&m_UndoList);
    ClearEditList(&m_RedoList);
    for (std::size_t slot = 0; slot < m_aTracks.size(); ++slot) {
        if (m_aTracks[slot] == nullptr)
            continue;
        m_aTracks[slot]->RemoveAllEvents(ctx);
        // The controls are told slot by slot while the array still has its full length; it is
        // cleared only after both loops.
        ctx.NotifyControls(kControlTrackRemoved, static_cast<int>(slot));
    }
    for (auto& track : m_aExtraTracks) {
        if (track != nullptr)
            track->RemoveAllEvents(ctx);
    }
    m_aTracks.clear();
    m_aExtraTracks.clear();
    m_Header = CMidiSequenceHeader();
    m_ParentChunk = CChunkHeader();
    m_dwChannelMask = 0;
    ctx.m_anChannelUse.fill(0);
    ctx.m_anEditedChannelUse.fill(0);
    ctx.m_bSmpte = false;
    ctx.m_nFramesPerSecond = 0;
    ctx.SetTimerWholeNoteTicks(384);
    ctx.SetTimerTimeBase(192);
    ctx.SetSnapStep(24);
    ctx.m_nRangeStart = 0;
    ctx.m_nRangeEnd = 0;
    ctx.m_nPlayPosition = INT_MAX;
    ctx.m_nPlayRangeStart = INT_MAX;
    ctx.m_nPlayRangeEnd = INT_MAX;
    ctx.m_nSongLength = 0;
    ctx.m_nCurrentTrack = kNoTrack;
    ctx.m_abPartVoiceCounts.fill(0);
    ctx.GetMeasureTable().Clear();
    // A quarter of the whole note: 384 ticks give 96. This has to follow the reset of m_Header,
    // which would overwrite it, and the setting of the timer's whole note.
    m_Header.m_wDivision = static_cast<std::uint16_t>(ctx.m_wWholeNoteTicks / 4);
}

// Builds the starting song of two seeded tracks and its first SMPTE offset, tempo and time
// signature. False means that a track could not be made; those made before it remain.
bool CMidiSequence::NewSong(CMidiContext& ctx)
{
    ctx.SetSongLength(10000, false, false, nullptr);
    for (int i = 0; i < 2; ++i) {
        if (CreateTrack(ctx, true, kNoTrack, false, true) == kNoTrack)
            return false;
    }
    InsertSmpteOffset(ctx, 0, 0, 0, 0, 0);
    InsertMetaAt(ctx, CMidiContext::kDefaultTempo, 0, true, true, 0, 0, false);
    InsertTimeSigAt(ctx, 4, 2, 0, 8, 0);
    // CreateTrack was asked to record, so the lists are cleared to keep the making of the song
    // itself from being undone.
    ClearEditList(&m_UndoList);
    ClearEditList(&m_RedoList);
    return true;
}

int CMidiSequence::GetFirstTrackIndex() const
{
    return GetNextTrackIndex(-1);
}

// Looks strictly after `slot` and skips empty entries, so starting from -1 and feeding each result
// back visits the existing tracks in order until kNoTrack. The lower bound of 0 guards the
// conversion to an unsigned index.
int CMidiSequence::GetNextTrackIndex(int slot) const
{
    for (std::size_t i = static_cast<std::size_t>(std::max(slot + 1, 0)); i < m_aTracks.size();
         ++i) {
        if (m_aTracks[i] != nullptr)
            return static_cast<int>(i);
    }
    return kNoTrack;
}

// `n` counts existing tracks, not slots: with slots 0, 2 and 5 filled, 1 gives the track at slot
// 2.
CMidiTrack* CMidiSequence::GetTrackByNumber(int n) const
{
    for (const auto& track : m_aTracks) {
        // The null test comes first so that an empty entry does not use up a count.
        if (track != nullptr && n-- == 0)
            return track.get();
    }
    return nullptr;
}

// Keeps the ordinals gapless after a track has been added or removed at `slot`, with a delta of 1
// or -1. The slot may already lie past the end of a shortened array, in which case the loop does
// nothing.
void CMidiSequence::ShiftOrdinalsAfter(CMidiContext& ctx, int slot, int delta, bool notify)
{
    for (std::size_t i = static_cast<std::size_t>(slot) + 1; i < m_aTracks.size(); ++i) {
        CMidiTrack* track = m_aTracks[i].get();
        if (track == nullptr)
            continue;
        track->SetOrdinal(track->GetOrdinal() + delta);
        if (notify) {
            CMidiHint hint;
            hint.nTrack = static_cast<int>(i);
            ctx.Notify(nullptr, kHintTrackRenamed, &hint);
            ctx.TrackNameChanged(static_cast<int>(i));
        }
    }
}

// Makes a track at `slot`, or after the last entry for kNoTrack, and returns its slot. A slot
// already in use is returned at once, with no seeding, record or notification. kNoTrack as the
// result means failure.
int CMidiSequence::CreateTrack(CMidiContext& ctx, bool seed, int slot, bool notify, bool record)
{
    if (slot != kNoTrack && (slot < 0 || slot > kNoTrack))
        return kNoTrack;
    if (slot != kNoTrack && static_cast<std::size_t>(slot) < m_aTracks.size() &&
        m_aTracks[static_cast<std::size_t>(slot)] != nullptr)
        return slot;
    if (slot == kNoTrack && m_aTracks.size() >= static_cast<std::size_t>(kMaxTracks))
        return kNoTrack;

    // Equal ends empty the time range, which also deselects the tracks and repaints the old range.
    SetSelectionRange(ctx, ctx.m_nRangeStart, ctx.m_nRangeStart, 0, 0xFFFFFFFF);
    ClearSelection(ctx, nullptr);

    // From here on `record` also reflects the document's undo switch, so each BeginEditGroup is
    // matched by an EndEditGroup, on the failure path too.
    record = record && ctx.m_bEditRecording;
    if (record)
        BeginEditGroup(ctx, nullptr, 0);
    CMidiTrack* track = InsertTrack(slot);
    if (track == nullptr) {
        if (record)
            EndEditGroup(ctx, nullptr, 0);
        return kNoTrack;
    }
    // Read back from the track because the caller may have passed kNoTrack.
    slot = track->GetNumber();
    if (slot == 0 && m_Header.m_wFormat != 0)
        track->SetFlags(track->GetFlags() | CMidiTrack::kTempoTrack);
    // The record of the track precedes those of its seed events; DeleteTrack writes them the other
    // way round.
    if (record)
        CTrackEditRecord(true, slot).RecordCustom(ctx, nullptr);

    if (seed) {
        // The seed events are part of the creation's undo step, or of none.
        const bool recording = ctx.m_bEditRecording;
        ctx.m_bEditRecording = record;
        // Two zero bytes are a key signature without sharps or flats, in major.
        const std::uint8_t cMajor[2] = {0, 0};
        CMetaEvent keySig(kMetaKeySignature, 2, cMajor);
        keySig.InsertInTrack(ctx, *track, true, false, 0, 0, false, false);
        CMetaEvent end(kMetaEndOfTrack, 0, nullptr);
        end.InsertInTrack(ctx, *track, false, false, 0, 0, false, false);
        ctx.m_bEditRecording = recording;
    }

    ++m_Header.m_bTracks;
    if (notify) {
        CMidiHint hint;
        hint.nTrack = slot;
        ctx.Notify(nullptr, kHintTrackInserted, &hint);
    }
    ShiftOrdinalsAfter(ctx, slot, 1, notify);
    if (record)
        EndEditGroup(ctx, nullptr, 0);
    return slot;
}

// Index 0 stands for the first ordinary track and 1 to 0x80 for extra tracks 0 to 0x7F. Returns
// the index itself, not the track's number, and seeds a track only when this call made it.
int CMidiSequence::EnsureTrack(CMidiContext& ctx, bool seed, int index)
{
    if (index < 0 || index > 0x80)
        return kNoTrack;
    CMidiTrack* track = nullptr;
    bool made = false;
    if (index == 0) {
        // Worked out before InsertTrack, whose result does not tell a new track from an existing
        // one.
        made = m_aTracks.empty() || m_aTracks.front() == nullptr;
        track = InsertTrack(0);
        if (track != nullptr && made)
            track->SetOrdinal(0);
    } else {
        made = static_cast<std::size_t>(index - 1) >= m_aExtraTracks.size() ||
               m_aExtraTracks[static_cast<std::size_t>(index - 1)] == nullptr;
        track = InsertExtraTrack(index - 1);
        if (track != nullptr && made) {
            track->SetOrdinal(0);
            // The same number that InsertExtraTrack gave: for index 3, -3 equals ~2.
            track->SetNumber(-index);
        }
    }
    if (track == nullptr)
        return kNoTrack;
    if (made && seed) {
        const bool recording = ctx.m_bEditRecording;
        // Unlike in CreateTrack, the seed events are never recorded; the switch gets its former
        // value back afterwards.
        ctx.m_bEditRecording = false;
        const std::uint8_t cMajor[2] = {0, 0};
        CMetaEvent keySig(kMetaKeySignature, 2, cMajor);
        keySig.InsertInTrack(ctx, *track, true, false, 0, 0, false, false);
        CMetaEvent end(kMetaEndOfTrack, 0, nullptr);
        end.InsertInTrack(ctx, *track, false, false, 0, 0, false, false);
        ctx.m_bEditRecording = recording;
    }
    return index;
}

// Returns the slot reduced to a byte, whether or not a track was there. Extra tracks leave without
// notification, undo record or change of ordinals.
int CMidiSequence::DeleteTrack(CMidiContext& ctx, int slot, bool notify, bool record)
{
    slot &= 0xFF;
    if (slot & 0x80) {
        const auto index = static_cast<std::size_t>(static_cast<std::uint8_t>(~slot));
        if (index >= m_aExtraTracks.size() || m_aExtraTracks[index] == nullptr)
            return slot;
        m_aExtraTracks[index]->RemoveAllEvents(ctx);
        m_aExtraTracks[index].reset();
        // Only empty entries at the end are dropped; closing a gap in the middle would change the
        // slots of the tracks after it.
        while (!m_aExtraTracks.empty() && m_aExtraTracks.back() == nullptr)
            m_aExtraTracks.pop_back();
        return slot;
    }
    if (slot >= kNoTrack || static_cast<std::size_t>(slot) >= m_aTracks.size() ||
        m_aTracks[static_cast<std::size_t>(slot)] == nullptr)
        return slot;
    CMidiTrack* track = m_aTracks[static_cast<std::size_t>(slot)].get();

    record = record && ctx.m_bEditRecording;
    if (record)
        BeginEditGroup(ctx, nullptr, 0);
    SetSelectionRange(ctx, ctx.m_nRangeStart, ctx.m_nRangeStart, 0, 0xFFFFFFFF);
    ClearSelection(ctx, nullptr);
    // Sent while the track is still in its slot, so a receiver can still look it up.
    if (notify) {
        CMidiHint hint;
        hint.nTrack = slot;
        ctx.Notify(nullptr, kHintTrackRemoved, &hint);
        ctx.NotifyControls(kControlTrackRemoved, slot);
    }
    // For undo the events are deleted one at a time from the tail, each through its own Delete.
    // Without recording, RemoveAllEvents below clears them in one go.
    if (record) {
        while (CMidiEvent* event = track->GetTailEvent())
            event->Delete(ctx, track, false, nullptr);
    }
    // Takes back the track's remaining channel uses one by one, so the loop depends on
    // UncountChannelUse lowering the count with each call.
    for (int c = 0; c < 16; ++c) {
        while (track->GetUseCount(c) != 0)
            track->UncountChannelUse(ctx, c, false);
    }
    track->RemoveAllEvents(ctx);
    // The test keeps the unsigned count from wrapping below 0.
    if (m_Header.m_bTracks != 0)
        --m_Header.m_bTracks;
    m_aTracks[static_cast<std::size_t>(slot)].reset();
    while (!m_aTracks.empty() && m_aTracks.back() == nullptr)
        m_aTracks.pop_back();
    ShiftOrdinalsAfter(ctx, slot, -1, notify);
    if (record) {
        // Written after the records of the events and before the group closes, so track and events
        // form one undo step.
        CTrackEditRecord(false, slot).RecordCustom(ctx, nullptr);
        EndEditGroup(ctx, nullptr, 0);
    }
    ctx.SetModifiedFlag();
    return slot;
}

// Looks at the last event of each ordinary track, relying on the lists being in time order. A
// track whose last event stands at INT_MAX adds nothing, and a song without events ends at 0.
std::int32_t CMidiSequence::GetEndTime() const
{
    std::int32_t end = 0;
    for (const auto& track : m_aTracks) {
        if (track == nullptr)
            continue;
        const CMidiEvent* last = track->GetTailEvent();
        if (last == nullptr)
            continue;
        const std::int32_t t = last->GetAbsoluteTime();
        if (t != INT_MAX)
            end = std::max(end, t);
    }
    return end;
}

bool CMidiSequence::HasOverlappingNotes(CMidiContext& ctx) const
{
    return std::any_of(m_aTracks.begin(), m_aTracks.end(), [&ctx](const auto& track) {
        return track != nullptr && track->HasOverlappingNotes(ctx);
    });
}

std::uint16_t CMidiSequence::GetWholeNoteTicks(const CMidiContext& ctx) const
{
    return ctx.m_wWholeNoteTicks;
}

namespace
{

// Walks the channels of every track whose map entry is `entry` and that pass
// `used`, calling `visit`(track, channel).
template <class Visit>
void forEachChannelOf(const std::vector<std::unique_ptr<CMidiTrack>>& tracks, std::uint16_t entry,
                      bool onlyUsed, Visit visit)
{
    // A track is visited once for each matching channel, so the callback may see the same track up
    // to 16 times.
    for (const auto& track : tracks) {
        if (track == nullptr)
            continue;
        for (int c = 0; c < 16; ++c) {
            if (track->GetChannelMapEntry(c) != entry)
                continue;
            if (onlyUsed && track->GetUseCount(c) == 0)
                continue;
            visit(*track, c);
        }
    }
}

} // namespace

// Asks each used channel mapped to `entry` for its controller event in force at `tick` and keeps
// the latest: of events at 96 and 240 the one at 240 wins. Null when no channel has one.
CMidiEvent* CMidiSequence::FindControlChangeAt(CMidiContext& ctx, int controller,
                                               std::uint16_t entry, std::int32_t tick) const
{
    CMidiEvent* best = nullptr;
    forEachChannelOf(m_aTracks, entry, true, [&](CMidiTrack& track, int channel) {
        // Starts at 0 for each channel, so a handle found on the previous one cannot carry over.
        std::uint16_t h = 0;
        track.GetControllerAt(ctx, channel, controller, tick, &h);
        CMidiEvent* event = track.EventAt(h);
        // The strict comparison leaves a tie with the event found first, that of the lower slot or
        // channel.
        if (event != nullptr &&
            (best == nullptr || event->GetAbsoluteTime() > best->GetAbsoluteTime()))
            best = event;
    });
    return best;
}

// Works like FindControlChangeAt, with the same rule for ties, but asks for program changes.
CMidiEvent* CMidiSequence::FindProgramChangeAt(CMidiContext& ctx, std::uint16_t entry,
                                               std::int32_t tick) const
{
    CMidiEvent* best = nullptr;
    forEachChannelOf(m_aTracks, entry, true, [&](CMidiTrack& track, int channel) {
        std::uint16_t h = 0;
        track.GetProgramAt(ctx, channel, tick, &h);
        CMidiEvent* event = track.EventAt(h);
        if (event != nullptr &&
            (best == nullptr || event->GetAbsoluteTime() > best->GetAbsoluteTime()))
            best = event;
    });
    return best;
}

// Inserts the change on each used channel mapped to `entry`; channels without events are passed
// over, so none is brought into use just by a controller.
void CMidiSequence::SetControllerForEntry(CMidiContext& ctx, std::uint16_t entry, std::int32_t tick,
                                          int controller, int value)
{
    forEachChannelOf(m_aTracks, entry, true, [&](CMidiTrack& track, int channel) {
        track.InsertControlChange(ctx, channel, tick, controller, value);
    });
}

void CMidiSequence::SetProgramForEntry(CMidiContext& ctx, std::uint16_t entry, std::int32_t tick,
                                       int program)
{
    // Unused channels are included here, so a program can be set on a mapped channel before it has
    // any events.
    forEachChannelOf(m_aTracks, entry, false, [&](CMidiTrack& track, int channel) {
        track.InsertProgramChange(ctx, channel, tick, program);
    });
}
