#include "page_tally.h"

namespace
{

double Share(int part, int whole)
{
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

const char* HeadClassName(HeadClass headClass)
{
    constexpr const char* kNames[kHeadClasses] = {
        "filled heads",     "hollow in a space", "hollow on a line", "hollow in chords",
        "half notes alone", "whole notes",       "heads in chords",
    };
    return kNames[static_cast<std::size_t>(headClass)];
}

double PageTally::PitchShare() const
{
    return Share(pitchRight, Of(SymbolKind::NoteHead).truth);
}

double PageTally::PitchAndValueShare() const
{
    return Share(pitchAndValueRight, Of(SymbolKind::NoteHead).truth);
}

double PageTally::ValueOfPitchShare() const
{
    return Share(pitchAndValueRight, pitchRight);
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
    for (std::size_t i = 0; i < kHeadClasses; ++i)
        headClasses[i].Add(other.headClasses[i]);
    for (std::size_t i = 0; i < kRestValues; ++i)
        restValues[i].Add(other.restValues[i]);
}
