#pragma once
// A score document as File > New makes it: `systems` systems of `staves`
// staves (parts 0..staves-1) on one page, or more pages when they do not fit.

#include "dialogs/new_doc_dialog.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <memory>
#include <vector>

inline std::unique_ptr<CEMFDoc> MakeStructureDoc(int staves, int systems)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
    record.m_StaffTable.m_nCount = static_cast<std::int16_t>(staves);
    for (int n = 0; n < staves; ++n) {
        record.m_StaffTable.m_aEntries[n] = staff;
        record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    record.m_nStavesPerSystem = staves;
    record.m_nSystems = systems;
    auto doc = std::make_unique<CEMFDoc>();
    if (CreateFromNewDocDialog(*doc, record) != 1)
        return nullptr;
    CScore& score = *doc->GetScore();
    score.SelectScorePart(0, 0);
    score.SelectPage(0, 0);
    score.SelectSystem(0, 0);
    score.SelectStave(0, 0);
    return doc;
}

// Appends a page of `systems` systems of `staves` staves to the first
// score part, leaving cursor 0 on the first staff of the first page; false
// when the store refuses.
inline bool AppendPage(CEMFDoc& doc, int systems, int staves)
{
    constexpr int kAfterSelected = 0x7FFF;
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, GetPageCount(context, 0) - 1);
    if (InsertPage(doc.GetHeader(), context, kAfterSelected) == 0)
        return false;
    for (int s = 0; s < systems; ++s) {
        const auto top = static_cast<std::int16_t>(200 + 400 * s);
        if (InsertSystem(doc.GetHeader(), context, kAfterSelected, {100, top, 2380, static_cast<std::int16_t>(top + 300)}) == 0)
            return false;
        for (int t = 0; t < staves; ++t) {
            if (InsertStave(context, kAfterSelected, {100, top, 2380, static_cast<std::int16_t>(top + 100)}) == 0)
                return false;
            InitStaveStream(context);
        }
        UnselectStave(context, 0);
    }
    ResetCursor(context, 0);
    CScore& score = *doc.GetScore();
    score.SelectScorePart(0, 0);
    score.SelectPage(0, 0);
    score.SelectSystem(0, 0);
    score.SelectStave(0, 0);
    return true;
}

// The staves of each system of the document's first score part.
inline std::vector<int> StaveCounts(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    std::vector<int> counts;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system)
            counts.push_back(GetStaveCount(context, 3));
        UnselectSystem(context, 3);
    }
    ResetCursor(context, 3);
    return counts;
}
