// How a dynamics list writes its marks into the score: one "dyns" record a
// mark, its kind in byte 16 and the kind's velocity in byte 17.
#include "recognition/localizers/dynamics_lists.h"

#include "recognition/symbols/stave_selection.h"
#include "store/records/record_view.h"
#include "store/score_host.h"
#include "store/tagged_cursors.h"
#include "vovdoc/kind_tables.h"

void CLocDynamicsList::WriteToSystem(ScoreContext* context, int cursor, IScoreHost* score)
{
    Sort();
    const int row = DynamicsTable.FindByCode(m_nSymbolId);
    if (row < 0 || score == nullptr)
        return;
    const KindRow& kind = DynamicsTable.GetRow(row);
    const int mark = kind.m_nSubtype;
    for (int i = 0; i < GetCount(); ++i) {
        const CLocItem& item = GetItem(i);
        if (i == 0 || item.m_nStave != GetItem(i - 1).m_nStave)
            SelectStaveByPageIndex(context, cursor, item.m_nStave);
        CDynamicsCursor dyns(score, cursor, -1);
        // A mark the stave cannot take is skipped: there is no record to
        // give its velocity.
        if (dyns.Insert(item.m_rc, mark) <= 0)
            continue;
        std::uint8_t* record = dyns.GetObject();
        if (record == nullptr)
            continue;
        const int velocity = m_pVelocities != nullptr && mark >= 0 && mark < static_cast<int>(m_pVelocities->size())
                                 ? (*m_pVelocities)[static_cast<std::size_t>(mark)]
                                 : 0;
        DynamicView(record).m_bVelocity = static_cast<std::uint8_t>(velocity);
    }
}
