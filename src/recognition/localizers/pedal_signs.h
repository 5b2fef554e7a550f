#pragma once
// The two pedal signs the dynamics recogniser tries when the Pedals option
// is on: the wide mark (symbol 16532) and the compact one (16533). Each
// compares the candidate's six shape features with its expected values
// within a distance limit and tests the candidate's size and ink; a sign
// list writes its marks as records of its row of the mark kind table.

#include "recognition/localizers/recognizer_list.h"

#include <array>
#include <cstdint>

class CLocSignList : public CLocRecognizerList
{
public:
    CLocSignList(int symbolId, const std::array<std::int32_t, 6>& expected, int limit);

    // Sorts, then inserts one record per item at its rectangle with the
    // kind's value, selecting each item's stave once per run of equal staves;
    // without a score object nothing is written.
    void WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score) override;

    int SymbolId() const { return m_nSymbolId; }
    // Euclidean distance of the features to the expected values, truncated.
    int Distance(const ShapeFeatures& features) const;

protected:
    std::int16_t m_nSymbolId;
    std::array<std::int32_t, 6> m_Expected;
    std::int32_t m_nLimit;
};

class CLocPedalWide : public CLocSignList
{
public:
    CLocPedalWide();
    int Localize(const LRect& rect, int staff, const ShapeFeatures& features) const override;
};

class CLocPedalCompact : public CLocSignList
{
public:
    CLocPedalCompact();
    int Localize(const LRect& rect, int staff, const ShapeFeatures& features) const override;
};
