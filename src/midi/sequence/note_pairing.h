#pragma once
// CNotePairing: pairs the notes of one track chunk as the file reader appends
// them, in constant time per note.
//
// The rules are CNoteEvent::InsertCopy's: a note-off pairs with the latest
// unpaired note-on of its pitch and channel; without the overlap switch the
// complete notes of that pitch and channel met on the way back go, and a
// note-off without a note-on is refused (CNoteEvent::PairNoteOff applies the
// outcome). Instead of walking back through the track, the reader keeps, for
// each channel and key, the note-ons that a later note-off of that key can
// still meet, latest on top: those from the earliest unpaired one on. A
// note-off takes the paired ones off the top (they are the notes inside it),
// and pairs with the unpaired one under them; when the stack holds only
// paired notes, no note-off can ever reach below them, and they are let go.
// Each note-on is taken on and off a stack once.
//
// The track must receive its events only at its tail while the pairing
// lasts, every note through Add.

#include <array>
#include <cstdint>
#include <vector>

class CMidiContext;
class CMidiTrack;
class CNoteEvent;

class CNotePairing
{
public:
    explicit CNotePairing(CMidiTrack& track);

    // The note just linked at the tail of the track under `handle`: a
    // note-on is kept for the note-offs to come; a note-off is paired.
    // Returns the handle, 0 when the note-off was refused (and removed).
    std::uint16_t Add(CMidiContext& ctx, CNoteEvent& note, std::uint16_t handle);

private:
    static constexpr std::size_t kKeys = 16 * 128;
    static std::size_t KeyOf(const CNoteEvent& note);
    CNoteEvent* NoteAt(std::uint16_t handle) const;

    CMidiTrack& m_track;
    // The top of each key's stack: a note-on's handle, 0 for none.
    std::array<std::uint16_t, kKeys> m_awTop{};
    // Indexed by a stacked note-on's handle: the handle below it (0: none).
    // From the heap, not the song's arrays: it lives while one track is
    // read, and in the song's blocks its 128 kB took a block more of a large
    // song's peak memory than its lists fill.
    std::vector<std::uint16_t> m_awBelow;
    // The notes inside the note-off being paired, latest first.
    std::vector<CNoteEvent*> m_aInside;
};
