#include "midi/sequence/midi_sequence.h"

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_context.h"
#include "midi/sequence/midi_event.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

CMidiSequence::CMidiSequence() = default;

CMidiSequence::~CMidiSequence()
{
    // Undo records may hold events of the tracks; they go first.
    ClearEditList(&m_UndoList);
    ClearEditList(&m_RedoList);
    m_Selection.RemoveAll();
}

CMidiTrack* CMidiSequence::GetTrackBySlot(int slot) const
{
    slot &= 0xFF;
    if (slot == kNoTrack)
        return nullptr;
    if (slot & 0x80) {
        const std::size_t index = static_cast<std::uint8_t>(~slot);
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

int CMidiSequence::GetTrackCount() const
{
    return static_cast<int>(std::count_if(m_aTracks.begin(), m_aTracks.end(),
                                          [](const auto& t) { return t != nullptr; }));
}

CMidiTrack* CMidiSequence::InsertTrack(int slot)
{
    if (slot == kNoTrack)
        slot = static_cast<int>(m_aTracks.size());
    if (slot < 0 || slot >= kNoTrack)
        return nullptr;
    const auto index = static_cast<std::size_t>(slot);
    if (index >= m_aTracks.size())
        m_aTracks.resize(index + 1);
    if (m_aTracks[index] == nullptr) {
        m_aTracks[index] = std::make_unique<CMidiTrack>();
        m_aTracks[index]->SetNumber(slot);
        int ordinal = 0;
        for (std::size_t i = 0; i < index; ++i)
            ordinal += m_aTracks[i] != nullptr ? 1 : 0;
        m_aTracks[index]->SetOrdinal(ordinal);
    }
    return m_aTracks[index].get();
}

CMidiTrack* CMidiSequence::InsertExtraTrack(int index)
{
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
        for (auto& track : *tracks) {
            if (track != nullptr)
                track->RemoveAllEvents(ctx);
        }
        tracks->clear();
    }
    m_dwChannelMask = 0;
}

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

bool CMidiSequence::RemoveFromSelection(CMidiEvent* event)
{
    if (event == nullptr || event->m_wSelHandle == 0 ||
        m_Selection.GetAt(event->m_wSelHandle) != event)
        return false;
    m_Selection.Remove(event->m_wSelHandle);
    event->m_wSelHandle = 0;
    return true;
}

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
            range.nEnd = any ? std::max(range.nEnd, t) : t;
            any = true;
        }
    }
    return range;
}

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
    std::vector<bool> wasSelected;
    bool anySelected = false;
    for (CMidiTrack* track : tracks) {
        wasSelected.push_back(track->IsSelectedTrack());
        anySelected |= track->IsSelectedTrack();
    }
    const bool empty = start >= end;
    for (CMidiTrack* track : tracks) {
        if (empty)
            track->SetFlags(track->GetFlags() & ~CMidiTrack::kSelected);
        else if (!anySelected)
            track->SetFlags(track->GetFlags() | CMidiTrack::kSelected);
    }

    const CMidiRange oldRange{ctx.m_nRangeStart, 0, ctx.m_nRangeEnd, 0};
    ctx.m_nRangeStart = start;
    ctx.m_nRangeEnd = end;
    SelectEventsInRange(ctx, channelMask);

    std::vector<CMidiRange> repaint;
    const CMidiRange newRange{start, 0, end, 0};
    const bool oldEmpty = oldRange.nStart >= oldRange.nEnd;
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
            const std::uint32_t bit = channel < 16 ? 1u << channel : 1u << 16;
            if ((channelMask & bit) == 0 || !inRange(event->GetAbsoluteTime()))
                continue;
            if (event->IsNote()) {
                const CMidiEvent* partner = event->GetPartner();
                if (event->IsNoteOff() && partner != nullptr && inRange(partner->GetAbsoluteTime()))
                    event->Select(ctx, true, false, nullptr);
                continue;
            }
            event->Select(ctx, true, false, nullptr);
        }
    }
}

std::uint16_t CMidiSequence::GetTempoAt(CMidiContext& ctx, std::uint32_t& tempo,
                                        std::int32_t tick) const
{
    const CMidiTrack* track = m_aTracks.empty() ? nullptr : m_aTracks.front().get();
    if (track != nullptr) {
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetTail();
        while (h != 0) {
            const std::uint16_t at = h;
            auto* event = static_cast<CMidiEvent*>(list.Step(h, false));
            if (event->GetAbsoluteTime() > tick)
                continue;
            const CMetaEvent* meta = AsMetaEvent(event);
            if (meta == nullptr || meta->GetType() != kMetaTempo || meta->GetLength() < 3 ||
                meta->GetBar() == -1)
                continue;
            tempo = meta->GetStoredTempo();
            if (tempo == 0)
                tempo = CMidiContext::kDefaultTempo;
            return at;
        }
    }
    tempo = ctx.m_wTimeBase != 0 ? static_cast<std::uint32_t>(std::uint64_t{ctx.m_wWholeNoteTicks} *
                                                              250000 / ctx.m_wTimeBase)
                                 : CMidiContext::kDefaultTempo;
    if (tempo == 0)
        tempo = CMidiContext::kDefaultTempo;
    return 0;
}
