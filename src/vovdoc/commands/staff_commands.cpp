// Insert staff above and below, Remove staff.

#include "vovdoc/commands/structure_commands.h"

#include "editops/cross_staff_counts.h"
#include "editops/selection_marks.h"
#include "editops/signature_unify.h"
#include "editops/system_barlines.h"
#include "layout/barline_relayout.h"
#include "layout/glissando_links.h"
#include "store/arpeggios.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_order.h"
#include "vovdoc/commands/leading_signatures.h"
#include "vovdoc/staff_tables.h"
#include "vovdoc/commands/structure_steps.h"
#include "vovdoc/system_walk.h"

#include <algorithm>

namespace
{

// The level ApplyStaffTable works at: cursor 0's system.
constexpr int kSystemLevel = 128;
// A new part copies its neighbour's entry with the template byte 0.
constexpr int kNewPartTemplateByte = 0;

int countOf(const SystemStaffTable& table)
{
    return std::clamp<int>(table.m_nCount, 0, kMaxStaves);
}

// The new entry at `index` shows part `part` of the master table: that
// part's whole entry.
void takeMasterEntry(SystemStaffTable& table, int index, const SystemStaffTable& master, int part)
{
    table.m_aEntries[index] = master.m_aEntries[part];
    table.m_aEntries[index].m_bPart = static_cast<std::uint8_t>(part);
}

// A new part at `where` of cursor 0's score part in the working copy,
// copied with its MIDI row from the part `sourceOffset` away; the master
// entries are numbered in order again. Every system's table is first
// renumbered by `renumber`.
template <typename Renumber>
bool insertMasterPart(CScoreCore& working, int where, int sourceOffset, Renumber&& renumber)
{
    ScoreContext* context = working.GetContext();
    ScorePart* scorePart = GetScoreCursor(context, 0)->m_pScorePart;
    const int scorePartIndex = working.GetScorePartIndex(0);
    if (scorePart == nullptr || countOf(scorePart->m_Master) >= kMaxStaves)
        return false;
    ResetCursor(context, kWorkCursor);
    SelectScorePart(context, kWorkCursor, scorePartIndex);
    ForEachSystemTable(context, kWorkCursor,
                       [&](SystemStaffTable& table, int /*number*/) { renumber(table); });
    if (PartTable::InsertEntry(PartTableOf(*scorePart), context, scorePartIndex, where, where,
                               working.GetInstrumentTemplates(), sourceOffset,
                               kNewPartTemplateByte) < 0)
        return false;
    SystemStaffTable& master = scorePart->m_Master;
    for (int i = 0; i < countOf(master); ++i)
        master.m_aEntries[i].m_bPart = static_cast<std::uint8_t>(i);
    return true;
}

// The table of cursor 0's system with a new staff above staff `d`; the new
// staff's index, -1 when none could be made.
int insertAbove(CScoreCore& working, SystemStaffTable& table, int d)
{
    const SystemStaffTable* master = working.GetMasterStaffTable(0);
    const int p = table.m_aEntries[d].m_bPart;
    const bool freePart = d > 0 ? p > table.m_aEntries[d - 1].m_bPart + 1 : p != 0;
    if (master == nullptr || StaffTable::InsertNewEntry(table, d, d) < 0)
        return -1;
    if (freePart) {
        takeMasterEntry(table, d, *master, p - 1);
    } else {
        const auto raise = [p](SystemStaffTable& t) { StaffTable::RenumberParts(t, p, true); };
        if (!insertMasterPart(working, p, 1, raise))
            return -1;
        raise(table);
        table.m_aEntries[d].m_bPart = static_cast<std::uint8_t>(p);
    }
    NumberStaveSlots(table);
    return d;
}

// The same below staff `d`.
int insertBelow(CScoreCore& working, SystemStaffTable& table, int d)
{
    const SystemStaffTable* master = working.GetMasterStaffTable(0);
    const int count = countOf(table);
    const int p = table.m_aEntries[d].m_bPart;
    if (master == nullptr)
        return -1;
    const bool freePart = d + 1 < count ? table.m_aEntries[d + 1].m_bPart >= p + 2
                                        : p != countOf(*master) - 1;
    const int added = StaffTable::InsertNewEntry(table, d + 1, d + 1);
    if (added < 0)
        return -1;
    if (freePart) {
        takeMasterEntry(table, added, *master, p + 1);
    } else {
        const auto raise = [p](SystemStaffTable& t) { StaffTable::ShiftPartsAbove(t, p); };
        if (!insertMasterPart(working, p + 1, -1, raise))
            return -1;
        // The staves below keep the parts they showed, raised as in every
        // other system, so that no staff changes its part.
        raise(table);
        StaffEntry& entry = table.m_aEntries[added];
        entry.m_bPart = static_cast<std::uint8_t>(p + 1);
        std::copy(std::begin(table.m_aEntries[d].m_abVoiceTemplates),
                  std::end(table.m_aEntries[d].m_abVoiceTemplates), entry.m_abVoiceTemplates);
    }
    NumberStaveSlots(table);
    return added;
}

// Cursor 0 on staff `staff` of system `number`, cursor 3 on staff `source`
// of it; false when either is missing.
bool selectStaves(ScoreContext* context, int number, int staff, int source)
{
    if (GoToSystemNumber(context, number) == 0 || SelectPathOfCursor(context, kWorkCursor, 0) == 0)
        return false;
    return SelectStave(context, kWorkCursor, source) != 0 && SelectStave(context, 0, staff) != 0;
}

// The system of cursor 0 after its staves changed: cross-staff notes
// counted, arpeggios linked again.
void relinkSystem(CScore& score)
{
    ScoreContext* context = score.GetContext();
    CountCrossStaffNotes(context, 0);
    RelinkStaveArpeggios(&score, 0);
}

} // namespace

bool CanInsertStaff(const CEMFDoc& doc)
{
    const CScore* score = doc.GetScore();
    return score != nullptr && score->GetStaffTable(0) != nullptr;
}

bool CanRemoveStaff(const CEMFDoc& doc)
{
    const CScore* score = doc.GetScore();
    const SystemStaffTable* table = score != nullptr ? score->GetStaffTable(0) : nullptr;
    return table != nullptr && table->m_nCount > 1;
}

StructureResult InsertStaff(CEMFDoc& doc, bool below)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    const SystemStaffTable* live = score->GetStaffTable(0);
    const int d = score->GetStaveIndex(0);
    if (live == nullptr || d < 0 || d >= countOf(*live))
        return result;
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    SystemStaffTable table = *live;
    const int number = GetSystemNumber(score->GetContext());
    {
        const CMidiSyncPause syncOff;
        int added = -1;
        {
            CScoreCore working(doc.GetHeader(), nullptr);
            if (doc.BeginScoreTransaction(working) != 0) {
                added = below ? insertBelow(working, table, d) : insertAbove(working, table, d);
                if (added >= 0)
                    working.ApplyStaffTable(&table, kSystemLevel);
                result.m_bChanged = doc.EndScoreTransaction(working, true, nullptr) != 0;
            }
        }
        ScoreContext* context = score->GetContext();
        // The staff the command was given on gives the new one its signatures.
        if (result.m_bChanged && added >= 0 &&
            selectStaves(context, number, added, below ? d : d + 1)) {
            TakeLeadingSignatures(*score);
            relinkSystem(*score);
            MergeCloseBarlinesIn(context, kSystemLevel, false);
            RelayoutBarlines(*score, kSystemLevel);
            UnifyKeySignatures(context, 1);
        }
    }
    RefreshStaffGroups(*score);
    RebuildScoreMidi(score->GetContext(), 0);
    if (!below) {
        FormatScore(doc);
        doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
    }
    return result;
}

StructureResult RemoveStaff(CEMFDoc& doc)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr || !CanRemoveStaff(doc))
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    SystemStaffTable table = *score->GetStaffTable(0);
    if (StaffTable::RemoveEntry(table, score->GetStaveIndex(0)) < 0)
        return result;
    {
        const CMidiSyncPause syncOff;
        const int number = GetSystemNumber(score->GetContext());
        {
            CScoreCore working(doc.GetHeader(), nullptr);
            if (doc.BeginScoreTransaction(working) != 0) {
                working.ApplyStaffTable(&table, kSystemLevel);
                result.m_bChanged = doc.EndScoreTransaction(working, true, nullptr) != 0;
            }
        }
        if (result.m_bChanged && GoToSystemNumber(score->GetContext(), number) != 0)
            relinkSystem(*score);
        // A glissando whose partner stave went loses its link.
        ApplyToScoreLevel(*score, kGlissandoLevelScore);
    }
    RefreshStaffGroups(*score);
    RebuildScoreMidi(score->GetContext(), 0);
    return result;
}
