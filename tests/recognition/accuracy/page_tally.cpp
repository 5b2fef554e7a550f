/*
 * Turns counts into shares and sums tallies, so that a share over several pages comes from the
 * added counts and not from an average of the pages' shares.
 */
#include "page_tally.h"

namespace
{

double Share(int part, int whole)
{
    // Without the cast the division would be one of integers, and 3 of 4 would give 0 instead of
    // 0.75.
    return whole == 0 ? 1.0 : static_cast<double>(part) / whole;
}

} // namespace

double KindTally::Recall() const
{
    return Share(matched, truth);
}

double KindTally::Precision() const
{
    return Share(matched, found);
}

void KindTally::Add(const KindTally& other)
{
    truth += other.truth;
    found += other.found;
    matched += other.matched;
}

double PageTally::PitchShare() const
{
    return Share(pitchRight, Of(SymbolKind::NoteHead).truth);
}

double PageTally::PitchAndValueShare() const
{
    return Share(pitchAndValueRight, Of(SymbolKind::NoteHead).truth);
}

void PageTally::Add(const PageTally& other)
{
    for (std::size_t i = 0; i < kSymbolKinds; ++i) {
        if (!other.measured[i])
            continue;
        measured[i] = true;
        kinds[i].Add(other.kinds[i]);
    }
    pitchRight += other.pitchRight;
    pitchAndValueRight += other.pitchAndValueRight;
}
