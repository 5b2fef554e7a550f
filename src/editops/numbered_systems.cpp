#include "editops/numbered_systems.h"

#include "platform/block_write_stamps.h"
#include "store/records/staff_records.h"
#include "store/stave_block.h"

#include <array>

bool CNumberedSystems::unwritten(const System& numbered, const ScoreSystem& system,
                                 Seen seen) const
{
    if (numbered.nStaves != system.m_nStaveCount || numbered.nStaves > kMaxStaves)
        return false;
    for (int t = 0; t < numbered.nStaves; ++t) {
        const Stave& stave = m_staves[numbered.nFirstStave + static_cast<std::size_t>(t)];
        const std::uint64_t stamp = seen == Seen::Now ? stave.nStamp : stave.nEarlierStamp;
        // A stave held for writing has stamp 0: its bytes may have changed.
        if (stave.hBlock != system.m_ahStaves[t] || stamp == 0 ||
            platform::BlockWriteStamp(stave.hBlock) != stamp)
            return false;
    }
    return true;
}

bool CNumberedSystems::AppendUnwalked(const CNumberedSystems& before, int position,
                                      const ScoreSystem& system, int& counter)
{
    if (position < 0 || static_cast<std::size_t>(position) >= before.m_systems.size())
        return false;
    const System& numbered = before.m_systems[static_cast<std::size_t>(position)];
    Seen seen = Seen::Now;
    if (!before.unwritten(numbered, system, seen)) {
        seen = Seen::Earlier;
        if (!before.unwritten(numbered, system, seen))
            return false;
    }
    const std::span<const Barline> barlines = std::span(before.m_barlines)
                                                  .subspan(numbered.nFirstBarline,
                                                           numbered.nBarlines);
    const int shift = counter - (seen == Seen::Now ? numbered.nFrom : numbered.nEarlierFrom);
    if (shift != 0) {
        std::array<std::uint8_t*, kMaxStaves> blocks{};
        for (const Barline& barline : barlines) {
            std::uint8_t*& block = blocks[static_cast<std::size_t>(barline.nStave)];
            if (block == nullptr)
                block = static_cast<std::uint8_t*>(
                    platform::BlockLock(system.m_ahStaves[barline.nStave]));
            auto* record = reinterpret_cast<BarlineRecord*>(StaveStreamOf(block) + barline.nAt);
            record->m_nMeasure = static_cast<std::int16_t>(record->m_nMeasure +
                                                           (barline.bNegative ? -shift : shift));
        }
        for (int t = 0; t < numbered.nStaves; ++t)
            if (blocks[static_cast<std::size_t>(t)] != nullptr)
                platform::BlockUnlock(system.m_ahStaves[t]);
    }
    // The time kept as the earlier one: the one just seen, when the numbers
    // moved; else the other, for the staves' stamps now are the ones seen.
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
        m_staves.push_back({stave.hBlock, platform::BlockWriteStamp(stave.hBlock),
                            kept == Seen::Now ? stave.nStamp : stave.nEarlierStamp});
    }
    m_barlines.insert(m_barlines.end(), barlines.begin(), barlines.end());
    counter += numbered.nMeasures;
    return true;
}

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
        m_staves.push_back({system.m_ahStaves[t], platform::BlockWriteStamp(system.m_ahStaves[t])});
    m_barlines.insert(m_barlines.end(), barlines.begin(), barlines.end());
}

void CNumberedSystems::ReserveLike(const CNumberedSystems& other)
{
    m_systems.reserve(other.m_systems.size());
    m_staves.reserve(other.m_staves.size());
    m_barlines.reserve(other.m_barlines.size());
}
