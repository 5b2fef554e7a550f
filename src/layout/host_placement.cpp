#include "layout/host_placement.h"

#include "layout/beam_group_layout.h"
#include "layout/symbol_placement.h"

#include <utility>

namespace
{

class CLayoutScorePlacement : public IScorePlacement
{
public:
    int PlaceTempoMark(IScoreHost& score, int cursor, int offset, int x, bool staveX) override
    {
        return PlaceMetronomeMark(score, cursor, offset, x, staveX);
    }
    int PlaceChordDiagram(IScoreHost& score, int cursor, int offset, int x, bool noShift,
                          bool makeStaveRelative) override
    {
        return ::PlaceChordDiagram(score, cursor, offset, x, noShift, makeStaveRelative);
    }
    int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset) override
    {
        return ::PlaceMarkSymbol(score, tag, offset);
    }
    int LayoutBeamGroup(IScoreHost& score, int stem, int mode, int row) override
    {
        return ::LayoutBeamGroup(score, stem, mode, row);
    }
};

} // namespace

IScorePlacement& LayoutScorePlacement()
{
    static CLayoutScorePlacement placement;
    return placement;
}

CScorePlacementScope::CScorePlacementScope()
    : m_pPrevious(std::exchange(InstalledScorePlacement(), &LayoutScorePlacement()))
{
}

CScorePlacementScope::~CScorePlacementScope()
{
    InstalledScorePlacement() = m_pPrevious;
}
