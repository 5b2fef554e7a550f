/*
 * Remembers how each system of a numbering pass was numbered, so that the next pass can reuse the
 * result instead of walking the system again. A pass fills a new object: it offers each system to
 * AppendUnwalked with the previous object, and a system refused there has to be walked and handed
 * to Append. Systems, staves and barlines lie in three flat vectors, each system holding the index
 * of its first stave and barline. Both paths append in score order, which is what makes a position
 * usable in the next pass.
 */
#include "editops/numbered_systems.h"

#include "platform/block_write_stamps.h"
#include "store/bytes_hash.h"
#include "store/records/staff_records.h"
#include "store/stave_block.h"

std::uint64_t CNumberedSystems::StaveHash(HBLOCK block)
{
    // A block that cannot be locked gives 0, which unchanged() never accepts as a match, so such a
    // stave makes its system be walked again.
    const auto* bytes = static_cast<const std::uint8_t*>(platform::BlockLockRead(block));
    if (bytes == nullptr)
        return 0;
    const auto* header = reinterpret_cast<const StaveHeader*>(bytes);
    const std::uint64_t hash = HashOfBytes(
        std::span(bytes, static_cast<std::size_t>(kStaveHeaderSize) + header->m_nUsed));
    platform::BlockUnlockRead(block);
    return hash;
}

bool CNumberedSystems::unchanged(const System& numbered, const ScoreSystem& system,
                                 const Hashes& hashes, Seen seen) const
{
    for (int t = 0; t < numbered.nStaves; ++t) {
        const Stave& stave = m_staves[numbered.nFirstStave + static_cast<std::size_t>(t)];
        const std::uint64_t hash = seen == Seen::Now ? stave.nHash : stave.nEarlierHash;
        // Both the handle and the bytes have to agree: a different block with equal bytes, or the
        // same block with edited bytes, ends the reuse.
        if (stave.hBlock != system.m_ahStaves[t] || hash == 0 ||
            hashes[static_cast<std::size_t>(t)] != hash)
            return false;
    }
    return true;
}

// `before` must be another object than this one, since references into its vectors are still used
// after this one's vectors have grown. Nothing is written or appended until every check has
// passed, so after false the caller can still walk the system with `counter` as it was.
bool CNumberedSystems::AppendUnwalked(const CNumberedSystems& before, int position,
                                      const ScoreSystem& system, int& counter)
{
    if (position < 0 || static_cast<std::size_t>(position) >= before.m_systems.size())
        return false;
    const System& numbered = before.m_systems[static_cast<std::size_t>(position)];
    if (numbered.nStaves != system.m_nStaveCount || numbered.nStaves > kMaxStaves)
        return false;
    Hashes hashes{};
    for (int t = 0; t < numbered.nStaves; ++t)
        hashes[static_cast<std::size_t>(t)] = StaveHash(system.m_ahStaves[t]);
    Seen seen = Seen::Now;
    if (!before.unchanged(numbered, system, hashes, seen)) {
        seen = Seen::Earlier;
        if (!before.unchanged(numbered, system, hashes, seen))
            return false;
    }
    const std::span<const Barline> barlines = std::span(before.m_barlines)
                                                  .subspan(numbered.nFirstBarline,
                                                           numbered.nBarlines);
    // A system numbered from 5 that now starts at 8 has shift 3: a barline holding 6 becomes 9,
    // and a negated one holding -6 becomes -9.
    const int shift = counter - (seen == Seen::Now ? numbered.nFrom : numbered.nEarlierFrom);
    if (shift != 0) {
        std::array<std::uint8_t*, kMaxStaves> blocks{};
        for (const Barline& barline : barlines) {
            std::uint8_t*& block = blocks[static_cast<std::size_t>(barline.nStave)];
            // Each stave is locked for writing at its first barline and stays locked until the
            // loop below, so staves without a barline are not touched.
            if (block == nullptr)
                block = static_cast<std::uint8_t*>(
                    platform::BlockLock(system.m_ahStaves[barline.nStave]));
            auto* record = reinterpret_cast<BarlineRecord*>(StaveStreamOf(block) + barline.nAt);
            record->m_nMeasure = static_cast<std::int16_t>(record->m_nMeasure +
                                                           (barline.bNegative ? -shift : shift));
        }
        for (int t = 0; t < numbered.nStaves; ++t) {
            if (blocks[static_cast<std::size_t>(t)] == nullptr)
                continue;
            platform::BlockUnlock(system.m_ahStaves[t]);
            // The numbers are part of the hashed bytes, so a rewritten stave needs a new hash or
            // the next pass would find it changed.
            hashes[static_cast<std::size_t>(t)] = StaveHash(system.m_ahStaves[t]);
        }
    }
    // The time kept as the earlier one: the one just seen, when the numbers
    // moved; else the other, for the staves' bytes now are the ones seen.
    const Seen kept = shift != 0 ? seen : (seen == Seen::Now ? Seen::Earlier : Seen::Now);
    m_systems.push_back({.nFrom = counter,
                         .nEarlierFrom = kept == Seen::Now ? numbered.nFrom : numbered.nEarlierFrom,
                         .nMeasures = numbered.nMeasures,
                         .nFirstStave = m_staves.size(),
                         .nStaves = numbered.nStaves,
                         .nFirstBarline = m_barlines.size(),
                         .nBarlines = barlines.size()});
    for (int t = 0; t < numbered.nStaves; ++t) {
        const Stave& stave = before.m_staves[numbered.nFirstStave + static_cast<std::size_t>(t)];
        m_staves.push_back({stave.hBlock, hashes[static_cast<std::size_t>(t)],
                            kept == Seen::Now ? stave.nHash : stave.nEarlierHash});
    }
    m_barlines.insert(m_barlines.end(), barlines.begin(), barlines.end());
    // The next system starts from the new count, so the step is added even when no number had to
    // move.
    counter += numbered.nMeasures;
    return true;
}

// Call this only after the walk has written its numbers, because the hashes are taken here. The
// earlier hashes stay 0, so a newly walked system can be matched only by its present bytes.
void CNumberedSystems::Append(const ScoreSystem& system, int from, int to,
                              std::span<const Barline> barlines)
{
    const int staves = system.m_nStaveCount > 0 ? system.m_nStaveCount : 0;
    m_systems.push_back({.nFrom = from,
                         .nMeasures = to - from,
                         .nFirstStave = m_staves.size(),
                         .nStaves = staves,
                         .nFirstBarline = m_barlines.size(),
                         .nBarlines = barlines.size()});
    for (int t = 0; t < staves; ++t)
        m_staves.push_back({system.m_ahStaves[t], StaveHash(system.m_ahStaves[t])});
    m_barlines.insert(m_barlines.end(), barlines.begin(), barlines.end());
}

void CNumberedSystems::ReserveLike(const CNumberedSystems& other)
{
    m_systems.reserve(other.m_systems.size());
    m_staves.reserve(other.m_staves.size());
    m_barlines.reserve(other.m_barlines.size());
}
