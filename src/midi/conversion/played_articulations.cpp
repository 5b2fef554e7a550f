/*
 * Finds out whether a score holds marks that the plain-notes mode leaves out, by going through its
 * stave records. The score-wide search hands each stem to the stem test until one mark is found.
 */
#include "midi/conversion/played_articulations.h"

#include "store/records/record_view.h"
#include "store/stave_walk.h"
#include "store/vov_object.h"

#include <cstddef>

namespace
{

// Performance bytes 32..35: the amount is not in use.
constexpr std::uint8_t kAmountUnused = 0x80;
constexpr std::uint8_t kAmountMask = 0x7F;

} // namespace

using namespace stem_marks;

int PerformanceAmount(const StemRecord& stem, StemPerformance which)
{
    const std::uint8_t value = stem.m_abPlayback[static_cast<std::size_t>(which)];
    // The top bit alone decides: 0xB2 gives -1, while 0x32 gives 50, and 0 is an amount in use.
    return (value & kAmountUnused) != 0 ? -1 : value & kAmountMask;
}

bool StemHasPlayedArticulations(const StemRecord& stem)
{
    if ((stem.m_bArticulations & kStaccatoBits) != 0 &&
        PerformanceAmount(stem, StemPerformance::Staccato) >= 0)
        return true;
    if ((stem.m_bArticulations & kTenutoBits) != 0 &&
        PerformanceAmount(stem, StemPerformance::Tenuto) >= 0)
        return true;
    for (const std::uint8_t ornament : {stem.m_bMordent, stem.m_bInvertedMordent, stem.m_bTurn})
        if ((ornament & kOrnamentPresent) != 0)
            return true;
    return (stem.m_bTremolo & kTremoloStrokes) != 0;
}

bool ScoreHasPlayedArticulations(ScoreContext& context)
{
    bool found = false;
    ForEachStaveRecord(context, [&found](const std::uint8_t* record) {
        if (found)
            return;
        // A trill line counts by being there; a stem record shorter than StemRecord is passed
        // over, so that the view does not read beyond it.
        if (HasTag(record, "tril"))
            found = true;
        else if (HasTag(record, "stem") && RecordSizeOf(record) >= sizeof(StemRecord))
            found = StemHasPlayedArticulations(StemView(record));
    });
    return found;
}
