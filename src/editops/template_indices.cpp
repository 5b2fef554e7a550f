// Folding template indices into a shorter template table.

#include "editops/template_indices.h"

#include "store/score_cursor.h"

namespace
{

constexpr int kWalkCursor = 3;

// n must be above 0 for the modulo; FitTemplateIndices returns early on an empty template table.
void foldStaffTable(SystemStaffTable& table, int n)
{
    // The whole entry array is walked, not just the first m_nCount. With n = 4 a byte of 9 becomes
    // 1 and a byte of 3 stays.
    for (StaffEntry& entry : table.m_aEntries)
        for (std::uint8_t& voice : entry.m_abVoiceTemplates)
            if (voice >= n)
                voice = static_cast<std::uint8_t>(voice % n);
}

} // namespace

void FitTemplateIndices(ScoreContext* context)
{
    if (context == nullptr)
        return;
    // An empty table leaves nothing to fold into: the indices stay.
    const int n = context->m_Templates.m_awHeader[0];
    if (n == 0)
        return;
    // A reference to the cursor itself, so m_pScorePart and m_pSystem read through it follow each
    // selection made below.
    ScoreCursor& walk = context->m_aCursors[kWalkCursor];
    ResetCursor(context, kWalkCursor);
    for (int part = 0; part < context->m_nScorePartCount; ++part) {
        if (SelectScorePart(context, kWalkCursor, part) == 0)
            continue;
        ScorePart& scorePart = *walk.m_pScorePart;
        for (PartEntry& entry : scorePart.m_aParts)
            if (entry.m_nTemplate != -1 && entry.m_nTemplate >= n)
                entry.m_nTemplate = static_cast<std::int16_t>(entry.m_nTemplate % n);
        foldStaffTable(scorePart.m_Master, n);
        const int pages = GetPageCount(context, kWalkCursor);
        for (int page = 0; page < pages; ++page) {
            if (SelectPage(context, kWalkCursor, page) == 0)
                continue;
            const int systems = GetSystemCount(context, kWalkCursor);
            for (int system = 0; system < systems; ++system)
                if (SelectSystem(context, kWalkCursor, system) != 0)
                    foldStaffTable(walk.m_pSystem->m_StaffTable, n);
        }
        // Drops the page and system of this score part before the next is selected, and leaves the
        // cursor reset after the last one.
        ResetCursor(context, kWalkCursor);
    }
}
