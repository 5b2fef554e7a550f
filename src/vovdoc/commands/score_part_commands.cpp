// Insert score part above and below, and Remove score part.

#include "vovdoc/commands/structure_commands.h"

#include "dialogs/new_doc_dialog.h"
#include "editops/signature_unify.h"
#include "layout/layout_seams.h"
#include "layout/symbol_placement.h"
#include "platform/message_box.h"
#include "store/object_stream.h"
#include "store/part_midi.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/commands/structure_steps.h"
#include "vovdoc/template_merge.h"
#include "vovdoc/vovdoc_strings.h"

#include <cstring>
#include <vector>

namespace
{

// The level ApplyFirstSystemIndent gives cursor 0's score part.
constexpr int kIndentLevelOfScorePart = 32;

// Cursor `cursor` on the first staff of the first system of the first page
// of score part `scorePart`; false when one is missing.
bool selectFirstStaff(ScoreContext* context, int cursor, int scorePart)
{
    // Each step works inside what the one before it selected, so a failure stops the chain and
    // leaves the deeper levels unselected.
    return SelectScorePart(context, cursor, scorePart) != 0 && SelectPage(context, cursor, 0) != 0 &&
           SelectSystem(context, cursor, 0) != 0 && SelectStave(context, cursor, 0) != 0;
}

// Steps the cursor from its stave's first record past a barline and then a
// clef standing there; the record it stops at.
std::uint8_t* afterOpeningSigns(ScoreContext* context, int cursor)
{
    // The stave's first record is passed over whatever its type; the barline and clef tests start
    // at the second. Null means an empty stave or nothing left after the signs, and callers must
    // check for it.
    if (FirstObject(context, cursor) == nullptr)
        return nullptr;
    std::uint8_t* record = NextObject(context, cursor);
    if (record != nullptr && GetObjectType(record) == OT_BARL)
        record = NextObject(context, cursor);
    if (record != nullptr && GetObjectType(record) == OT_CLEF)
        record = NextObject(context, cursor);
    return record;
}

// Every system of cursor 0's score part gets a plain barline at both edges.
void insertEdgeBarlines(CScore& score)
{
    // No counts are needed: each loop ends at the first index that can't be selected. Cursor 0
    // must already be in the wanted score part, and a system without a first stave is passed over.
    ScoreContext* context = score.GetContext();
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
            if (SelectStave(context, 0, 0) != 0)
                GetLayoutSeams().InsertEdgeBarlines(score);
        }
    }
}

} // namespace

// Cursor 0 must stand in the receiving score part, and `offset` leads from it to the neighbour
// that gives the signs. The clefs go in first and stay even when 0 is returned, which only says
// that no key or time signature was copied.
int CopyFirstMeasureSignatures(IScoreHost& score, int systemType, int offset)
{
    ScoreContext* context = score.GetContext();
    InsertTemplateClefs(score, systemType);
    const int scorePart = GetScorePartIndex(context, 0);
    if (!selectFirstStaff(context, 0, scorePart) ||
        !selectFirstStaff(context, kWorkCursor, scorePart + offset))
        return 0;
    // The signs are gathered in a buffer of their own, so making space in the store can't disturb
    // them. The types are tried in a fixed order, key then time: a stave with only a time
    // signature still gives that one.
    std::vector<std::uint8_t> block;
    std::uint8_t* record = afterOpeningSigns(context, kWorkCursor);
    for (const int type : {OT_KYSG, OT_TMSG}) {
        if (record == nullptr || GetObjectType(record) != type)
            continue;
        block.insert(block.end(), record, record + GetObjectSize(record));
        record = NextObject(context, kWorkCursor);
    }
    // The call on cursor 0 is made for its effect: it moves the cursor past the receiving stave's
    // own barline and clef, where the space is then requested.
    if (block.empty() || afterOpeningSigns(context, 0) == nullptr)
        return 0;
    std::uint8_t* space = InsertObjectSpace(context, 0, static_cast<int>(block.size()));
    if (space == nullptr)
        return 0;
    std::memcpy(space, block.data(), block.size());
    return 1;
}

// Works in two stages: the part is built in a working score inside a transaction, then signatures,
// barlines and indent are added to the document's own score. Cancelling the dialog returns before
// anything is touched.
StructureResult InsertScorePart(CEMFDoc& doc, bool below, INewDocDialog& dialog)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    ScoreContext* context = score->GetContext();
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_strTitle = context->m_szTitle;
    record.m_strSubtitle = context->m_szSubtitle;
    if (!dialog.DoModalForPart(record))
        return result;
    RefreshShownControllers(doc);
    const int scorePart = score->GetScorePartIndex(0);
    {
        // The inner block ends the working score's life before the document's score is used again.
        CScore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            SystemStaffTable table = record.m_StaffTable;
            const NewScoreTables tables{record.m_nSystemType, record.m_nLineSpacing,
                                        record.m_Format.m_awWords[1], &table};
            if (working.InsertScorePart(below ? kInsertAfter : kInsertBefore,
                                        record.m_strPartName.c_str(), "") != 0) {
                ScoreContext* copy = working.GetContext();
                // The dialog's templates and staff types join the score's;
                // its table then names them by their places there.
                PrepareNewScoreTables(copy, tables);
                record.m_StaffTable = table;
                // The format must be in the new score part before its page is inserted and
                // BuildScorePart runs.
                GetScoreCursor(copy, 0)->m_pScorePart->m_Format = record.m_Format;
                if (InsertPage(doc.GetHeader(), copy, 0) != 0)
                    working.BuildScorePart(record);
                // The new score part plays with the default assignment; the
                // neighbour it was inserted beside keeps its own.
                ResetPartMidi(working.GetContext(), 0);
            }
            result.m_bChanged = doc.EndScoreTransaction(working, true, nullptr) != 0;
        }
    }
    // Fetched again, because the pointer taken before the transaction may no longer be the score's
    // context.
    context = score->GetContext();
    if (result.m_bChanged) {
        // Below part 2 the new part is 3 and its neighbour is at offset -1; above part 2 the new
        // part takes index 2, the old one moves to 3, and the offset is 1.
        const int added = below ? scorePart + 1 : scorePart;
        if (record.m_bInsertClefs && SelectScorePart(context, 0, added) != 0)
            CopyFirstMeasureSignatures(*score, record.m_nSystemType, below ? -1 : 1);
        // Selected again because copying the signatures moved cursor 0.
        SelectScorePart(context, 0, added);
        insertEdgeBarlines(*score);
        // The indent is stored one too high so that 0 can mean none: 1 gives an indent of 0, and
        // 501 gives 500.
        if (record.m_dFirstSystemIndent != 0)
            score->ApplyFirstSystemIndent(kIndentLevelOfScorePart, record.m_dFirstSystemIndent - 1);
        selectFirstStaff(context, 0, added);
    }
    UnifyKeySignatures(context, 0);
    UnifyTimeSignatures(context, 1);
    RebuildScoreMidi(context, 0);
    return result;
}

// A score keeps at least one score part, so with a count of 1 the answer is false.
bool CanRemoveScorePart(const CEMFDoc& doc)
{
    const CScore* score = doc.GetScore();
    return score != nullptr && score->GetScorePartCount() > 1;
}

// The question comes first, and the count is checked only after a Yes. That check also proves that
// the score exists, which the code below relies on.
StructureResult RemoveScorePart(CEMFDoc& doc)
{
    StructureResult result;
    if (platform::ShowMessage(IDS_DELETE_PART_QUESTION, IDS_PROGRAM_TITLE,
                              platform::MsgButtons::YesNo,
                              platform::MsgIcon::Question) != platform::MsgAnswer::Yes ||
        !CanRemoveScorePart(doc))
        return result;
    CScore* score = doc.GetScore();
    const CCurrentScoreScope current(doc.GetHeader());
    RefreshShownControllers(doc);
    {
        CScoreCore working(doc.GetHeader(), nullptr);
        if (doc.BeginScoreTransaction(working) != 0) {
            working.DeleteScorePart();
            result.m_bChanged = doc.EndScoreTransaction(working, true, nullptr) != 0;
        }
    }
    // Runs whether or not the transaction changed the score.
    RebuildScoreMidi(score->GetContext(), 0);
    return result;
}
