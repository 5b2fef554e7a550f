#pragma once
// A large score made as the program makes one: a new document of `staves`
// parts, one staff each, whose page takes `systemsPerPage` systems, grown by
// transactions that add copies of the last system at its end (the
// transaction's layout moves them onto new pages) to `systems` systems,
// each stave then holding `records` records. The undo journal starts after
// it is made.

#include "dialogs/new_doc_dialog.h"
#include "editops/system_staves.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vov_bench_score.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/structure_steps.h"
#include "vovdoc/score_object.h"

#include <algorithm>

struct LaidOutShape {
    int staves = 4;
    int systems = 64 * 12;
    int systemsPerPage = 12;
    int records = 60;
};

namespace laid_out_score
{

// Runs `change` in a transaction of the document's score; false when the
// transaction could not be made.
template <class Change> bool Transaction(CEMFDoc& doc, Change change)
{
    CScoreCore working(doc.GetHeader(), nullptr);
    if (doc.BeginScoreTransaction(working) == 0)
        return false;
    change(working);
    return doc.EndScoreTransaction(working, false, nullptr) != 0;
}

// Copies of the last system, up to `missing`, after it on the last page.
inline bool AddSystemsAtTheEnd(CEMFDoc& doc, int missing)
{
    CScore& score = *doc.GetScore();
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, GetPageCount(context, 0) - 1);
    SelectSystem(context, 0, score.GetSystemCount(0) - 1);
    const SystemStaffTable table = *score.GetStaffTable(0);
    const int room = kMaxSystems - score.GetSystemCount(0);
    return Transaction(doc, [&](CScoreCore& working) {
        for (int n = 0; n < std::min(missing, room); ++n) {
            if (working.InsertSystem(kInsertAfter, nullptr) == 0)
                break;
            *working.GetStaffTable(0) = table;
            CreateSystemStaves(working.GetContext());
        }
    });
}

inline void FillStaves(CEMFDoc& doc, int records)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 3, system) != 0; ++system) {
            for (int stave = 0; SelectStave(context, 3, stave) != 0; ++stave) {
                AppendBenchRecords(context, 3, records);
                UnselectStave(context, 3);
            }
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    ResetCursor(context, 3);
}

} // namespace laid_out_score

// The systems of the first score part, page by page.
inline int CountLaidOutSystems(CEMFDoc& doc)
{
    CScore& score = *doc.GetScore();
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    int systems = 0;
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page)
        systems += score.GetSystemCount(3);
    ResetCursor(context, 3);
    return systems;
}

// Makes the score in `doc`; false when it could not be made whole.
inline bool BuildLaidOutScore(CEMFDoc& doc, const LaidOutShape& shape)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    const StaffEntry staff = record.m_StaffTable.m_aEntries[0];
    record.m_StaffTable.m_nCount = static_cast<std::int16_t>(shape.staves);
    for (int n = 0; n < shape.staves; ++n) {
        record.m_StaffTable.m_aEntries[n] = staff;
        record.m_StaffTable.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        record.m_StaffTable.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    record.m_nStavesPerSystem = shape.staves;
    record.m_nSystems = kMaxSystems;
    const int system = shape.staves * (100 + staff.m_nGapBelow);
    record.m_Format.m_awWords[7] = static_cast<std::uint16_t>(400 + shape.systemsPerPage * system + 50);
    bool made = CreateFromNewDocDialog(doc, record) != 0 && laid_out_score::Transaction(doc, [](CScoreCore&) {});
    for (int systems = CountLaidOutSystems(doc); made && systems < shape.systems;) {
        made = laid_out_score::AddSystemsAtTheEnd(doc, shape.systems - systems);
        const int added = CountLaidOutSystems(doc);
        // A round that adds nothing would never end.
        made = made && added > systems;
        systems = added;
    }
    laid_out_score::FillStaves(doc, shape.records);
    InitUndoBaseline(doc.GetHeader());
    return made;
}
