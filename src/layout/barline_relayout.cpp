/*
 * Sets barlines again by moving cursor 0 over pages, systems and first staves and handing each
 * selected row to RelayoutRowBarlines. Every loop runs until its selecting call returns 0. Cursor
 * 0 is shared all the way down, so RelayoutBarlines holds a CCursorKeep while the walk moves it.
 */
#include "layout/barline_relayout.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

#include <vector>

namespace
{

constexpr int kRowOnlyAbove = 64;
constexpr int kEveryScorePart = 16;

// Every system of cursor 0's score part, from its first stave.
int relayoutScorePart(IScoreHost& score)
{
    ScoreContext* context = score.GetContext();
    int placed = 0;
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page)
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system)
            if (SelectStave(context, 0, 0) != 0)
                placed += RelayoutRowBarlines(score);
    return placed;
}

} // namespace

int RelayoutRowBarlines(IScoreHost& score)
{
    std::vector<int> barlines;
    ForEachStaveRecord(score, 0, [&](int at, std::uint8_t* record) {
        if (IsTag(record, "barl"))
            barlines.push_back(at);
        return true;
    });
    // Placing waits until the walk has ended, so PlaceBarline never works on the stave while
    // ForEachStaveRecord is still going through it.
    for (int at : barlines)
        PlaceBarline(score, at);
    return static_cast<int>(barlines.size());
}

int RelayoutBarlines(IScoreHost& score, int level)
{
    const CCursorKeep keep(score, 0);
    if (level > kRowOnlyAbove)
        return RelayoutRowBarlines(score);
    ScoreContext* context = score.GetContext();
    if (level != kEveryScorePart) {
        // The part index has to be read before ResetCursor, while the cursor still stands in that
        // part.
        const int part = GetScorePartIndex(context, 0);
        ResetCursor(context, 0);
        return part >= 0 && SelectScorePart(context, 0, part) != 0 ? relayoutScorePart(score) : 0;
    }
    int placed = 0;
    ResetCursor(context, 0);
    for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part)
        placed += relayoutScorePart(score);
    return placed;
}
