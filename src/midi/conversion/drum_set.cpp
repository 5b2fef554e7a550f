/*
 * Turns a percussion staff position into a MIDI key, asking the installed reader afresh for each
 * valid position and falling back to the default table.
 */
#include "midi/conversion/drum_set.h"

#include <algorithm>
#include <utility>

void FillDefaultDrumSet(std::span<std::uint8_t, kDrumSetEntries> block)
{
    std::copy(kDefaultDrumSet.begin(), kDefaultDrumSet.end(), block.begin());
}

platform::CServiceSlot<DrumSetReader>& DrumSetReaderSlot()
{
    static platform::CServiceSlot<DrumSetReader> slot;
    return slot;
}

DrumSetReader SetDrumSetReader(DrumSetReader reader)
{
    return DrumSetReaderSlot().Set(std::move(reader));
}

int DrumKeyOfPosition(int position)
{
    // Position 120 is entry 0 and 144 is entry 24, so position 122 of the default set gives key
    // 60.
    const int entry = position - kFirstDrumPosition;
    if (entry < 0 || entry >= kDrumSetEntries)
        return 0;
    if (const DrumSetReader& reader = DrumSetReaderSlot().Installed()) {
        const std::span<const std::uint8_t, kDrumSetEntries> block = reader();
        if (block[0] != kDefaultDrumSetMark)
            return block[static_cast<std::size_t>(entry)];
    }
    return kDefaultDrumSet[static_cast<std::size_t>(entry)];
}
