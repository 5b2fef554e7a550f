#include "midi/sequence/note_pairing.h"

#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"

#include <cassert>

CNotePairing::CNotePairing(CMidiTrack& track) : m_track(track) {}

std::size_t CNotePairing::KeyOf(const CNoteEvent& note)
{
    return static_cast<std::size_t>(note.GetChannel() & 0x0F) << 7 |
           static_cast<std::size_t>(note.GetPitch() & 0x7F);
}

CNoteEvent* CNotePairing::NoteAt(std::uint16_t handle) const
{
    // Only linked note-ons are stacked.
    auto* note = static_cast<CNoteEvent*>(m_track.EventAt(handle));
    assert(note != nullptr && note->IsNoteOn());
    return note;
}

std::uint16_t CNotePairing::Push(std::uint16_t handle, std::uint16_t below)
{
    std::uint16_t entry = m_wFree;
    if (entry != 0) {
        m_wFree = m_aStacked[entry - 1].wBelow;
    } else {
        // A stacked note-on holds a handle of its own: there are never more
        // entries than handles.
        m_aStacked.push_back({});
        entry = static_cast<std::uint16_t>(m_aStacked.size());
    }
    m_aStacked[entry - 1] = {handle, below, false};
    return entry;
}

void CNotePairing::Release(std::uint16_t from, std::uint16_t stop)
{
    while (from != stop) {
        Stacked& entry = m_aStacked[from - 1];
        const std::uint16_t below = entry.wBelow;
        entry.wBelow = m_wFree;
        m_wFree = from;
        from = below;
    }
}

std::uint16_t CNotePairing::Add(CMidiContext& ctx, const CNoteEvent& read, std::uint16_t handle)
{
    std::uint16_t& top = m_awTop[KeyOf(read)];
    if (read.IsNoteOn()) {
        top = Push(handle, top);
        return handle;
    }
    m_aInside.clear();
    std::uint16_t on = 0;
    std::uint16_t entry = top;
    for (; entry != 0; entry = m_aStacked[entry - 1].wBelow) {
        const Stacked& candidate = m_aStacked[entry - 1];
        assert(NoteAt(candidate.wHandle)->IsPaired() == candidate.bPaired);
        if (!candidate.bPaired) {
            on = candidate.wHandle;
            break;
        }
        m_aInside.push_back(NoteAt(candidate.wHandle));
    }
    // The note-on stays, paired now, while an unpaired one lies under it;
    // the notes above it are inside this one and leave the stack.
    std::uint16_t kept = 0;
    if (on != 0 && m_aStacked[entry - 1].wBelow != 0) {
        kept = entry;
        m_aStacked[entry - 1].bPaired = true;
    }
    Release(top, kept);
    top = kept;
    return CNoteEvent::PairNoteOff(ctx, m_track, handle, on, m_aInside);
}
