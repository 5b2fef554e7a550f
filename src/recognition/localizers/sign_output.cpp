// How a sign list writes its marks into the score: one record of its row of
// the mark kind table a mark, with the row's value.
#include "recognition/localizers/pedal_signs.h"

#include "recognition/symbols/stave_selection.h"
#include "store/obj_cursor.h"
#include "store/score_host.h"
#include "store/tagged_cursors.h"
#include "vovdoc/kind_tables.h"

void CLocSignList::WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score)
{
    Sort();
    const int row = MarkTable.FindByCode(m_nSymbolId);
    if (row < 0 || score == nullptr)
        return;
    const KindRow& kind = MarkTable.GetRow(row);
    const std::uint32_t tag = TagOfRecord(kind.m_szTag);
    for (int i = 0; i < GetCount(); ++i) {
        const CLocItem& item = GetItem(i);
        if (i == 0 || item.m_nStave != GetItem(i - 1).m_nStave)
            SelectStaveByPageIndex(context, cursor, item.m_nStave);
        CSimpleSymCursor mark(tag, score, cursor, -1);
        mark.Insert(item.m_rc, kind.m_nSubtype);
    }
}
