/*
 * Builds a score part from the staves chosen in a new-score request, then lays the request's
 * tables over it. The request's staff entries are first turned into a set of source parts with
 * voice filters, from which BuildScorePartFromParts makes the new score part and fills the map
 * from new part numbers to old ones. That map links the two numberings afterwards, so the tables
 * can be applied only after a successful build. The request itself is only read.
 */
#include "vovdoc/commands/visible_staves_builder.h"

#include "store/score_cursor.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_request.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// The source's score part is read through cursor 3, a copy of cursor 0.
constexpr int kRequestSourceCursor = 3;

// The source part `oldParts` gives for new part `part`, or -1.
int sourcePartOf(const OldPartMap& oldParts, int part)
{
    // A part number outside 0 to kMaxParts - 1 counts as having no source, so callers may pass any
    // number.
    return part >= 0 && part < kMaxParts ? oldParts[static_cast<std::size_t>(part)] : -1;
}

// One system's staff table: the new master's, each of the system's own
// entries at its part's index, then what the request's options take over.
SystemStaffTable systemTable(const SystemStaffTable& own, ScorePart& part,
                             const NewScoreRequest& request, const OldPartMap& oldParts)
{
    // Starting from the master gives a part that is absent from this system an entry as well. If
    // the system has parts 0 and 2 under a master of three, its entries land at indices 0 and 2,
    // and index 1 stays the master's.
    SystemStaffTable table = part.m_Master;
    for (int n = 0; n < std::min<int>(own.m_nCount, kMaxStaves); ++n) {
        const int at = own.m_aEntries[n].m_bPart;
        if (at < kMaxStaves)
            table.m_aEntries[at] = own.m_aEntries[n];
    }
    const PartTableBlock& master = request.m_NewScoreStaffData;
    for (int i = 0; i < std::min<int>(table.m_nCount, kMaxStaves); ++i) {
        StaffEntry& entry = table.m_aEntries[i];
        const StaffEntry& chosen = request.m_NewScoreStaffTable.m_aEntries[i];
        const int d = entry.m_bPart;
        const int e = sourcePartOf(oldParts, d);
        if (d >= kMaxParts || e < 0)
            continue;
        // This is the score part's master, not the copy in table. A change made here reaches the
        // later systems, whose tables start from it.
        StaffEntry& newMaster = part.m_Master.m_aEntries[d];
        if (request.m_bNewScoreSpacing) {
            entry.m_bStaffType = chosen.m_bStaffType;
            entry.m_nGapBelow = chosen.m_nGapBelow;
            if (request.m_bNewScoreMaster) {
                newMaster.m_bStaffType = master.m_Master.m_aEntries[e].m_bStaffType;
                newMaster.m_nGapBelow = master.m_Master.m_aEntries[e].m_nGapBelow;
            }
        }
        if (request.m_bNewScoreVoices) {
            std::memcpy(entry.m_abVoiceTemplates, chosen.m_abVoiceTemplates,
                        sizeof entry.m_abVoiceTemplates);
            // The source part's own voices: the request's master is in the
            // source's numbering.
            if (request.m_bNewScoreMaster)
                std::memcpy(newMaster.m_abVoiceTemplates, master.m_Master.m_aEntries[e].m_abVoiceTemplates,
                            sizeof newMaster.m_abVoiceTemplates);
        }
        // Part names depend on their own option alone, while the master's staff types, gaps and
        // voices also need m_bNewScoreMaster.
        if (request.m_bNewScorePartNames)
            part.m_aParts[d] = master.m_aParts[e];
    }
    return table;
}

} // namespace

void ApplyNewScoreTables(ScoreContext* target, const NewScoreRequest& request,
                         const OldPartMap& oldParts)
{
    if (request.m_bNewScoreSpacing)
        target->m_StaffTypes = request.m_NewScoreStaffTypes;
    if (request.m_bNewScoreVoices)
        target->m_Templates = request.m_NewScoreTemplates;
    ScoreCursor& cursor = target->m_aCursors[0];
    // The staff types and templates belong to the whole score and are already copied here;
    // everything below needs a selected score part.
    if (GetCursorLevel(target, 0) < SL_SCOREPART)
        return;
    ScorePart& part = *cursor.m_pScorePart;
    // Each new part keeps the MIDI row of the part it came from.
    for (int d = 0; d < kMaxParts; ++d) {
        const int e = sourcePartOf(oldParts, d);
        if (e >= 0)
            std::memcpy(part.m_aMidi[d], request.m_NewScoreStaffData.m_aMidi[e], sizeof part.m_aMidi[d]);
    }
    // The index is kept because ResetCursor drops the path, which is then selected again for each
    // page.
    const int scorePart = GetScorePartIndex(target, 0);
    const int pages = GetPageCount(target, 0);
    for (int page = 0; page < pages; ++page) {
        ResetCursor(target, 0);
        if (SelectScorePart(target, 0, scorePart) == 0 || SelectPage(target, 0, page) == 0)
            break;
        // The page's systems are not counted: the first index that can't be selected ends the
        // loop.
        for (int system = 0; SelectSystem(target, 0, system) != 0; ++system) {
            ScoreSystem& node = *target->m_aCursors[0].m_pSystem;
            node.m_StaffTable = systemTable(node.m_StaffTable, *target->m_aCursors[0].m_pScorePart,
                                            request, oldParts);
            UnselectSystem(target, 0);
        }
    }
    // The walk moved cursor 0, so it is put back on the score part, with no page or system
    // selected.
    ResetCursor(target, 0);
    SelectScorePart(target, 0, scorePart);
}

int BuildFromNewScoreRequest(CEMFDoc& source, CEMFDoc& doc)
{
    const NewScoreRequest* request = source.m_pNewScoreRequest.get();
    if (request == nullptr || source.GetScore() == nullptr || doc.GetScore() == nullptr)
        return -1;
    ScoreContext* from = source.GetScore()->GetContext();
    // A source cursor above score part level is moved to the first score part, and the build fails
    // if there is none.
    if (GetCursorLevel(from, 0) < SL_SCOREPART && SelectScorePart(from, 0, 0) == 0)
        return -1;
    CopyCursorPath(from, 0, kRequestSourceCursor);
    const ScorePart& part = *from->m_aCursors[0].m_pScorePart;
    const int count = std::clamp<int>(part.m_Master.m_nCount, 0, kMaxParts);
    // The request lists the dialog's staff entries; each names its part.
    int keep[kMaxParts] = {};
    PartVoiceFilters filters{};
    for (int n = 0; n < std::clamp(request->m_nNewScoreStaves, 0, kMaxStaves); ++n) {
        const int entry = request->m_anNewScoreStaves[static_cast<std::size_t>(n)];
        if (entry < 0 || entry >= kMaxStaves)
            continue;
        // The request holds indices into the dialog's staff table, not part numbers. If it lists
        // entry 2 and that entry's m_bPart is 3, keep[3] is set.
        const int at = request->m_NewScoreStaffTable.m_aEntries[entry].m_bPart;
        if (at >= kMaxParts)
            continue;
        keep[at] = 1;
        // A nonzero flag means the voice is left out. When two chosen entries name the same part,
        // the later one's flags replace the earlier one's.
        for (int voice = 0; voice < kVoicesPerPart; ++voice)
            filters[static_cast<std::size_t>(at)][static_cast<std::size_t>(voice)] = static_cast<std::uint8_t>(
                request->m_abNewScoreVoices[static_cast<std::size_t>(n)][static_cast<std::size_t>(voice)] != 0);
    }
    OldPartMap oldParts{};
    ScoreContext* target = doc.GetScore()->GetContext();
    const int result =
        BuildScorePartFromParts(doc.GetHeader(), target, from, keep, count, filters, oldParts, true);
    if (result == 1)
        ApplyNewScoreTables(target, *request, oldParts);
    return result;
}
