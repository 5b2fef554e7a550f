#include "midi/conversion/drum_set.h"

#include <algorithm>

namespace
{

DrumSetReader& reader()
{
    static DrumSetReader installed;
    return installed;
}

} // namespace

void FillDefaultDrumSet(std::span<std::uint8_t, kDrumSetEntries> block)
{
    std::copy(kDefaultDrumSet.begin(), kDefaultDrumSet.end(), block.begin());
}

void SetDrumSetReader(DrumSetReader source)
{
    reader() = std::move(source);
}

int DrumKeyOfPosition(int position)
{
    const int entry = position - kFirstDrumPosition;
    if (entry < 0 || entry >= kDrumSetEntries)
        return 0;
    if (reader()) {
        const std::span<const std::uint8_t, kDrumSetEntries> block = reader()();
        if (block[0] != kDefaultDrumSetMark)
            return block[static_cast<std::size_t>(entry)];
    }
    return kDefaultDrumSet[static_cast<std::size_t>(entry)];
}
