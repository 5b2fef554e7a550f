#include "midi/sequence/note_pairing.h"

#include "midi/sequence/midi_track.h"
#include "midi/sequence/note_event.h"

#include <cassert>

CNotePairing::CNotePairing(CMidiTrack& track) : m_track(track)
{
    // Room for every handle the track's list has room for, so that the
    // array is not copied as the handles grow.
    m_awBelow.reserve(std::size_t{track.GetEvents().GetCapacity()} + 1);
}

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

std::uint16_t CNotePairing::Add(CMidiContext& ctx, CNoteEvent& note, std::uint16_t handle)
{
    std::uint16_t& top = m_awTop[KeyOf(note)];
    if (note.IsNoteOn()) {
        if (handle >= m_awBelow.size())
            m_awBelow.resize(std::size_t{handle} + 1);
        m_awBelow[handle] = top;
        top = handle;
        return handle;
    }
    m_aInside.clear();
    CNoteEvent* on = nullptr;
    std::uint16_t h = top;
    for (; h != 0; h = m_awBelow[h]) {
        CNoteEvent* candidate = NoteAt(h);
        if (candidate->GetPartner() == nullptr) {
            on = candidate;
            break;
        }
        m_aInside.push_back(candidate);
    }
    // The note-on stays, paired now, while an unpaired one lies under it;
    // the notes above it are inside this one and leave the stack.
    top = on != nullptr && m_awBelow[h] != 0 ? h : 0;
    return CNoteEvent::PairNoteOff(ctx, m_track, handle, on, m_aInside);
}
