/*
 * Passes the placement calls made through IScorePlacement on to this library's layout functions. A
 * single adapter object without state serves them; a scope object installs it with
 * SetScorePlacement and puts the former one back when it ends. Nested scopes have to end in
 * reverse order, since each restores the pointer it found.
 */
#include "layout/host_placement.h"

#include "layout/beam_group_layout.h"
#include "layout/glissando_links.h"
#include "layout/note_column_layout.h"
#include "layout/row_order.h"
#include "layout/symbol_placement.h"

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
        // The leading :: names the free function. Without it the name would resolve to this member
        // and the call would recurse without end; the same holds for the forwarders below.
        return ::PlaceChordDiagram(score, cursor, offset, x, noShift, makeStaveRelative);
    }
    int PlaceMarkSymbol(IScoreHost& score, std::uint32_t tag, int offset) override
    {
        return ::PlaceMarkSymbol(score, tag, offset);
    }
    // The interface takes the cursor before the offset, the free function takes it last. Here and
    // for the time signature the values are plain ints, so a mixed-up order would compile without
    // a warning.
    void PlaceKeySignature(IScoreHost& score, int cursor, int offset, int x) override
    {
        ::PlaceKeySignature(score, offset, x, cursor);
    }
    void PlaceTimeSignature(IScoreHost& score, int cursor, int offset, int x) override
    {
        ::PlaceTimeSignature(score, offset, x, cursor);
    }
    // The tie's curve runs from the start point's x to the end point's x at
    // the start point's height; the end record's word test tells the side.
    void LayoutTie(IScoreHost& score, int start, int end, SPoint from, SPoint to,
                   bool sameWord) override
    {
        ::LayoutTie(score, start, end, from.x, from.y, to.x, sameWord);
    }
    int LayoutBeamGroup(IScoreHost& score, int stem, int mode, int row) override
    {
        return ::LayoutBeamGroup(score, stem, mode, row);
    }
    int LayoutNoteColumn(IScoreHost& score, int chord, int mode, int cursor,
                         int flagPosition) override
    {
        return ::LayoutNoteColumn(score, chord, mode, cursor, flagPosition);
    }
    int MinGlissandoScope(IScoreHost& score, int cursor) override
    {
        return ::MinGlissandoScope(score, cursor);
    }
    int ApplyToScoreLevel(IScoreHost& score, int level) override
    {
        return ::ApplyToScoreLevel(score, level);
    }
    // A record sorted by the editor changes the order playback follows.
    int SortObjectIntoRow(IScoreHost& score, int cursor, int offset) override
    {
        return ::SortObjectIntoRow(score, cursor, offset, -1, true);
    }
};

} // namespace

IScorePlacement& LayoutScorePlacement()
{
    // Built on the first call, so code that installs it early in start-up still gets a finished
    // object.
    static CLayoutScorePlacement placement;
    return placement;
}

CScorePlacementScope::CScorePlacementScope()
    : m_pPrevious(SetScorePlacement(&LayoutScorePlacement()))
{
}

CScorePlacementScope::~CScorePlacementScope()
{
    SetScorePlacement(m_pPrevious);
}
