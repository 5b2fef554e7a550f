#pragma once
// The systems a measure numbering walked, in score order: each one's staves
// with the hash of their bytes (HashOfBytes over the stave's header and
// used stream) once it was numbered, the count it started and ended with,
// and the barlines it numbered. Every number a system's walk writes is its
// starting count plus a step of its own, or that negated; so a system whose
// staves are the same blocks holding the same bytes needs no walk: from the
// same count it holds its numbers already, and from another each barline's
// number moves by the difference. A system whose numbers moved so also
// keeps the hashes and the starting count it had before: a snapshot read
// back (an Undo) gives its staves those bytes again, and it still needs no
// walk. A system that moved, gained or lost a stave, or whose staves' bytes
// differ in any way, is walked again. The bytes themselves decide, however
// they came to change: no rule about how staves are written is trusted.

#include "store/score_tree.h"

#include <array>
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
    // staves' bytes are hashed now.
    void Append(const ScoreSystem& system, int from, int to, std::span<const Barline> barlines);
    std::size_t Size() const { return m_systems.size(); }
    // Makes room for as many systems, staves and barlines as `other` holds:
    // a numbering records about as much as the one before it.
    void ReserveLike(const CNumberedSystems& other);

    // The hash of a stave block's header and used stream; 0 for a handle
    // that locks nothing.
    static std::uint64_t StaveHash(HBLOCK block);

private:
    // The two times a system was seen: as it was numbered last, and before
    // its numbers last moved without a walk. Its staves held the same
    // records both times, numbered from the count it started with then.
    enum class Seen { Now, Earlier };
    // A stave's hashes at both times; 0 for none.
    struct Stave {
        HBLOCK hBlock = 0;
        std::uint64_t nHash = 0;
        std::uint64_t nEarlierHash = 0;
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
    using Hashes = std::array<std::uint64_t, kMaxStaves>;
    // Whether the system holds the staves recorded at `numbered`, with the
    // bytes (`hashes` of its staves now) they held when `seen`.
    bool unchanged(const System& numbered, const ScoreSystem& system, const Hashes& hashes,
                   Seen seen) const;

    std::vector<System> m_systems;
    std::vector<Stave> m_staves;
    std::vector<Barline> m_barlines;
};
