/*
 * Gathers the facts of one stave into a row, leaving the row's defaults where the score has no
 * answer, and builds the staff metrics from that row.
 */
#include "staff_row.h"

#include "store/lrect.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

#include <algorithm>

namespace
{

constexpr int kCursorOfDocument = 0;

// The cursor selects the same score part, page, system and stave as cursor 0.
bool isDocumentStave(ScoreContext* context, int cursor)
{
    // The document's own cursor selects its own stave (most layout runs
    // in it), whatever it selects.
    if (cursor == kCursorOfDocument)
        return true;
    // An index only names a place within its parent, so every depth has to agree: stave 2 of
    // system 0 and stave 2 of system 1 share the last index yet differ one level up.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (GetIndexAtDepth(context, cursor, depth) !=
            GetIndexAtDepth(context, kCursorOfDocument, depth))
            return false;
    return true;
}

} // namespace

StaffRow ReadStaffRow(ScoreContext* context, int cursor)
{
    StaffRow row;
    if (const SRect* rect = GetStaveRect(context, cursor))
        row.m_rcStave = ToLRect(*rect);
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    const StaffTypeTable* types = GetScoreContextHeader(context);
    const int index = GetStaveIndex(context, cursor);
    if (table != nullptr && index >= 0 && index < kMaxStaves) {
        const StaffEntry& entry = table->m_aEntries[index];
        row.m_bEntryFlag = entry.m_bTemplate != 0;
        const int type = entry.m_bStaffType;
        // A missing type table counts as holding no types, so the test below stops at the count
        // before it reads the table.
        const int typeCount = types != nullptr ? types->m_nCount : 0;
        if (type < typeCount && type < kMaxStaffTypes && types->m_aTypes[type].m_nLineCount > 0) {
            row.m_nLines = types->m_aTypes[type].m_nLineCount;
            row.m_nFixedSpace = std::max<int>(types->m_aTypes[type].m_nExtra, 0);
        }
    }
    row.m_bActive = isDocumentStave(context, cursor);
    return row;
}

CStaffMetrics StaffMetricsOf(ScoreContext* context, int cursor, const CScaleRatio* ratio)
{
    CStaffMetrics metrics;
    metrics.Init(ReadStaffRow(context, cursor), ratio);
    return metrics;
}
