#pragma once
// The systems a measure numbering walked, in score order: each one's staves
// with their write stamps (platform::BlockWriteStamp) once it was numbered,
// the count it started and ended with, and the barlines it numbered. Every
// number a system's walk writes is its starting count plus a step of its
// own, or that negated; so a system whose staves are the same blocks, none
// written since, needs no walk: from the same count it holds its numbers
// already, and from another each barline's number moves by the difference.
// A system that moved, gained or lost a stave, or has a stave written or
// held for writing, is walked again.

#include "store/score_tree.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CNumberedSystems
{
public:
    // A barline a walk numbered last: the stave's place in its system, the
    // record's offset in the stream and whether its number is the count
    // negated.
    struct Barline {
        std::int16_t nStave = 0;
        std::int16_t nAt = 0;
        bool bNegative = false;
    };

    // Numbers the system at `position` from `counter` without walking it,
    // when that is possible; `counter` then becomes the count it ends with.
    bool Renumber(int position, const ScoreSystem& system, int& counter) const;
    // The barlines recorded for the system at `position`.
    std::span<const Barline> BarlinesOf(int position) const;
    // Appends the next system, numbered from `from` to `to`; its staves'
    // stamps are read now.
    void Append(const ScoreSystem& system, int from, int to, std::span<const Barline> barlines);
    std::size_t Size() const { return m_systems.size(); }
    // Makes room for as many systems, staves and barlines as `other` holds:
    // a numbering records about as much as the one before it.
    void ReserveLike(const CNumberedSystems& other);

private:
    struct Stave {
        HBLOCK hBlock = 0;
        std::uint64_t nStamp = 0;
    };
    struct System {
        int nFrom = 0;
        int nTo = 0;
        std::size_t nFirstStave = 0;
        int nStaves = 0;
        std::size_t nFirstBarline = 0;
        std::size_t nBarlines = 0;
    };
    // Whether the system holds the staves recorded at `numbered`, unwritten.
    bool unwritten(const System& numbered, const ScoreSystem& system) const;

    std::vector<System> m_systems;
    std::vector<Stave> m_staves;
    std::vector<Barline> m_barlines;
};
