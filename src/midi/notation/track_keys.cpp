#include "midi/notation/track_keys.h"

#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_track.h"

#include <algorithm>

CTrackKeys::CTrackKeys(const CMidiTrack& track)
{
    const CMetaEvent probe(kMetaKeySignature, 0, nullptr);
    const CEventList& list = track.GetEvents();
    std::uint16_t h = list.GetHead();
    while (const auto* event = static_cast<const CMidiEvent*>(list.Step(h, true))) {
        if (!event->IsSameKind(probe))
            continue;
        // An event of the same kind that is not a key-signature meta of two
        // bytes reads as no key, as the track reads it.
        const CMetaEvent* meta = AsMetaEvent(const_cast<CMidiEvent*>(event));
        const bool readable = meta != nullptr && meta->GetType() == kMetaKeySignature && meta->GetLength() == 2;
        const int key = readable ? static_cast<std::int8_t>(meta->GetByte(0)) : 0;
        m_changes.emplace_back(event->GetAbsoluteTime(), key);
    }
}

int CTrackKeys::KeyAt(std::int32_t tick) const
{
    const std::int32_t at = std::max(tick, 0);
    // The track's events lie in time order: the last change at or before.
    const auto after = std::upper_bound(m_changes.begin(), m_changes.end(), at,
                                        [](std::int32_t t, const auto& change) { return t < change.first; });
    return after == m_changes.begin() ? 0 : std::prev(after)->second;
}
