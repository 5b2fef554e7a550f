/*
 * Finds how far the linked glissandos of one system reach by visiting its staves with the work
 * cursor. Stems with a glissando are first collected by offset and then asked for their partner
 * one at a time. A farther reach has a smaller number, so the minimum describes the widest effect:
 * 256 and 64 together give 64.
 */
#include "selection/glissando_scope.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "selection/selection_walk.h"
#include "selection/shape_kinds.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stem_cursor.h"

#include <vector>

int SystemGlissandoScope(IScoreHost& score, int row)
{
    const CCursorKeep keepRow(score, row);
    const CCursorKeep keepWork(score, kSelectionWork);
    ScoreContext* context = score.GetContext();
    int scope = 0;
    const int staves = GetStaveCount(context, row);
    for (int n = 0; n < staves; ++n) {
        if (score.CopyCursorPosition(kSelectionWork, row, SL_SYSTEM) != SL_SYSTEM ||
            SelectStave(context, kSelectionWork, n) == 0)
            continue;
        std::vector<int> linked;
        ForEachStaveRecord(score, kSelectionWork, [&](int at, std::uint8_t* record) {
            if (IsTag(record, "stem") && StemView(record).m_bGlissando != 0)
                linked.push_back(at);
            return true;
        });
        for (int stem : linked) {
            // The work cursor is set on the stave again for each stem, so a partner search that
            // moves it cannot mislead the next one.
            if (score.CopyCursorPosition(kSelectionWork, row, SL_SYSTEM) != SL_SYSTEM ||
                SelectStave(context, kSelectionWork, n) == 0)
                break;
            CStemCursor cursor(&score, kSelectionWork, stem);
            const int reach = cursor.HasLinkedPartner();
            if (reach != 0 && (scope == 0 || reach < scope))
                scope = reach;
        }
    }
    return scope;
}
