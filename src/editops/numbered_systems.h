#pragma once
// The systems a measure numbering walked, in score order: each one's staves
// with their write stamps (platform::BlockWriteStamp) once it was numbered,
// the count it started and ended with, and the barlines it numbered. Every
// number a system's walk writes is its starting count plus a step of its
// own, or that negated; so a system whose staves are the same blocks, none
// written since, needs no walk: from the same count it holds its numbers
// already, and from another each barline's number moves by the difference.
// A system whose numbers moved so also keeps the stamps and the starting
// count it had before: a snapshot read back (an Undo) gives its staves those
// bytes and those stamps again, and it still needs no walk. A system that
// moved, gained or lost a stave, or has a stave written otherwise or held
// for writing, is walked again.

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

    // Appends the system that stands at `position` of `before`, numbered from
    // `counter` without walking it, when that is possible; `counter` then
    // becomes the count it ends with.
    bool AppendUnwalked(const CNumberedSystems& before, int position, const ScoreSystem& system,
                        int& counter);
    // Appends the next system, walked and numbered from `from` to `to`; its
    // staves' stamps are read now.
    void Append(const ScoreSystem& system, int from, int to, std::span<const Barline> barlines);
    std::size_t Size() const { return m_systems.size(); }
    // Makes room for as many systems, staves and barlines as `other` holds:
    // a numbering records about as much as the one before it.
    void ReserveLike(const CNumberedSystems& other);

private:
    // The two times a system was seen: as it was numbered last, and before
    // its numbers last moved without a walk. Its staves held the same
    // records both times, numbered from the count it started with then.
    enum class Seen { Now, Earlier };
    // A stave's stamps at both times; 0 for none.
    struct Stave {
        HBLOCK hBlock = 0;
        std::uint64_t nStamp = 0;
        std::uint64_t nEarlierStamp = 0;
    };
    struct System {
        int nFrom = 0;
        int nEarlierFrom = 0;
        // The count's step over the system.
        int nMeasures = 0;
        std::size_t nFirstStave = 0;
        int nStaves = 0;
        std::size_t nFirstBarline = 0;
        std::size_t nBarlines = 0;
    };
    // Whether the system holds the staves recorded at `numbered`, with the
    // stamps they had when `seen`.
    bool unwritten(const System& numbered, const ScoreSystem& system, Seen seen) const;

    std::vector<System> m_systems;
    std::vector<Stave> m_staves;
    std::vector<Barline> m_barlines;
};
