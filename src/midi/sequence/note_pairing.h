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

    // The note just linked at the tail of the track under `handle`, as
    // `read` (the reader's note it is a copy of: the copy, just made in
    // memory the cache may not hold yet, is not read): a note-on is kept for
    // the note-offs to come; a note-off is paired. Returns the handle, 0
    // when the note-off was refused (and removed).
    std::uint16_t Add(CMidiContext& ctx, const CNoteEvent& read, std::uint16_t handle);

private:
    static constexpr std::size_t kKeys = 16 * 128;
    // A note-on on a key's stack: its handle, the number of the entry under
    // it (0: none), and whether a note-off took it (kept here, since the
    // note itself, read a while ago, may have left the cache).
    struct Stacked {
        std::uint16_t wHandle;
        std::uint16_t wBelow;
        bool bPaired;
    };
    static std::size_t KeyOf(const CNoteEvent& note);
    CNoteEvent* NoteAt(std::uint16_t handle) const;
    // A new entry for `handle` over `below`; its number.
    std::uint16_t Push(std::uint16_t handle, std::uint16_t below);
    // Lets go of the entries from `from` down to `stop` (not included; 0:
    // to the stack's bottom).
    void Release(std::uint16_t from, std::uint16_t stop);

    CMidiTrack& m_track;
    // The top of each key's stack: an entry's number, 0 for none.
    std::array<std::uint16_t, kKeys> m_awTop{};
    // The stacks' entries, numbered from 1: as many as note-ons stacked at
    // once, a few dozen where the notes of a track end, rather than one for
    // every handle of the track (128 kB for a full track, which in the
    // song's blocks took a block more of a large song's peak memory and
    // from the heap a page fault for each of its pages, track after track).
    // Those let go are chained through wBelow from m_wFree.
    std::vector<Stacked> m_aStacked;
    std::uint16_t m_wFree = 0;
    // The notes inside the note-off being paired, latest first.
    std::vector<CNoteEvent*> m_aInside;
};
