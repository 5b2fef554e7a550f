/*
 * Hands out pointers to, and simple values from, the nodes of a score tree that a numbered cursor
 * stands on. Nearly every lookup by cursor first passes through reaching(), which turns a missing
 * or too shallow cursor into null, and the accessor then answers null or 0. The pointers lead into
 * the tree itself, so a write through one changes the score. ApplyPageFormat is the one operation
 * that writes to a whole branch and then selects again on the cursor.
 */
#include "score_access.h"

#include "locked_node.h"
#include "score_cursor.h"

#include <algorithm>

namespace
{

// Levels are compared by order, score lowest and stave deepest. A deeper cursor also passes, since
// it still holds the nodes above it: one on a stave can answer for its page.
ScoreCursor* reaching(ScoreContext* context, int cursor, int level)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c != nullptr && c->m_nLevel >= level ? c : nullptr;
}

} // namespace

ScoreContext* GetActiveScoreContext(ScoreHeader* header)
{
    return header ? header->m_apVersions[header->m_nActiveSlot] : nullptr;
}

ScoreContext* GetPreviousScoreContext(ScoreHeader* header)
{
    // Adding 7 steps back one slot as long as kVersionRing is 8: slot 3 gives 10 % 8 = 2, and slot
    // 0 wraps to 7.
    return header ? header->m_apVersions[(header->m_nActiveSlot + 7) % kVersionRing] : nullptr;
}

ScoreContext* GetScratchScoreContext(ScoreHeader* header)
{
    return header ? header->m_apVersions[kScratchSlot] : nullptr;
}

StaffTypeTable* GetScoreContextHeader(ScoreContext* context)
{
    return context ? &context->m_StaffTypes : nullptr;
}

InstrumentTemplateTable* GetInstrumentTemplates(ScoreContext* context)
{
    return context ? &context->m_Templates : nullptr;
}

// Gives the format stored at the cursor's own level, defined or not, with systems and staves using
// their page's. ApplyPageFormat writes through this pointer.
PageFormat* GetPageFormat(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCORE);
    if (c == nullptr)
        return nullptr;
    if (c->m_nLevel >= SL_PAGE)
        return &c->m_pPage->m_Format;
    if (c->m_nLevel >= SL_SCOREPART)
        return &c->m_pScorePart->m_Format;
    return &context->m_Format;
}

// Searches from the page up to the score and takes the first defined format, so null can also mean
// that no level defines one.
PageFormat* GetEffectivePageFormat(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCORE);
    if (c == nullptr)
        return nullptr;
    if (c->m_nLevel >= SL_PAGE && c->m_pPage->m_Format.IsDefined())
        return &c->m_pPage->m_Format;
    if (c->m_nLevel >= SL_SCOREPART && c->m_pScorePart->m_Format.IsDefined())
        return &c->m_pScorePart->m_Format;
    return context->m_Format.IsDefined() ? &context->m_Format : nullptr;
}

SystemStaffTable* GetStaffTable(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCOREPART);
    if (c == nullptr)
        return nullptr;
    // A system's table counts only once m_nDefined is set; until then the score part's master
    // table applies.
    if (c->m_nLevel >= SL_SYSTEM && c->m_pSystem->m_StaffTable.m_nDefined != 0)
        return &c->m_pSystem->m_StaffTable;
    return &c->m_pScorePart->m_Master;
}

// Unlike GetStaffTable, this returns a selected system's own table even while it is undefined.
SystemStaffTable* GetLevelStaffTable(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCOREPART);
    if (c == nullptr)
        return nullptr;
    if (c->m_nLevel == SL_SYSTEM)
        return &c->m_pSystem->m_StaffTable;
    return &c->m_pScorePart->m_Master;
}

StaveHeader* GetStaveHeader(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_STAVE);
    return c ? StaveHeaderOf(c->m_pStave) : nullptr;
}

SRect* GetSystemRect(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SYSTEM);
    return c ? &c->m_pSystem->m_rcSystem : nullptr;
}

SRect* GetStaveRect(ScoreContext* context, int cursor)
{
    StaveHeader* stave = GetStaveHeader(context, cursor);
    return stave ? &stave->m_rcStaff : nullptr;
}

char* GetScorePartName(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCOREPART);
    return c ? c->m_pScorePart->m_szName : nullptr;
}

char* GetScorePartAbbrev(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCOREPART);
    return c ? c->m_pScorePart->m_szAbbrev : nullptr;
}

char* GetPageName(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_PAGE);
    return c ? c->m_pPage->m_szName : nullptr;
}

int GetPageTag(ScoreContext* context, int cursor)
{
    ScoreCursor* c = reaching(context, cursor, SL_PAGE);
    return c ? c->m_pPage->m_wTag : 0;
}

// Tags of 0 or less read as page 1.
int ImagePageOfTag(int tag)
{
    return std::max(tag, 1);
}

// Returns the replaced tag; 0 means either that the old tag was 0 or that no page was reached.
// Only the low 16 bits are kept, so 65537 is stored as 1.
int SetPageTag(ScoreContext* context, int cursor, int tag)
{
    ScoreCursor* c = reaching(context, cursor, SL_PAGE);
    if (c == nullptr)
        return 0;
    const int old = c->m_pPage->m_wTag;
    c->m_pPage->m_wTag = static_cast<std::uint16_t>(tag);
    return old;
}

bool IsFirstPage(ScoreContext* context, int cursor)
{
    return GetScorePartIndex(context, cursor) == 0 && GetPageIndex(context, cursor) == 0;
}

bool IsLastPage(ScoreContext* context, int cursor)
{
    const int page = GetPageIndex(context, cursor);
    // The page >= 0 test keeps an index of -1 from matching a page count of 0.
    return page >= 0 && GetScorePartIndex(context, cursor) == GetScorePartCount(context) - 1 &&
           page == GetPageCount(context, cursor) - 1;
}

int ApplyPageFormat(ScoreContext* context, int cursor, const PageFormat& format)
{
    ScoreCursor* c = reaching(context, cursor, SL_SCORE);
    if (c == nullptr || c->m_nLevel >= SL_SYSTEM)
        return 0;
    *GetPageFormat(context, cursor) = format;

    auto writePages = [&format](ScorePart& part) {
        ForEachLockedChild<ScorePage>(part.m_ahPages, part.m_nPageCount,
                                      [&format](ScorePage& page) { page.m_Format = format; });
    };
    switch (c->m_nLevel) {
    case SL_SCORE:
        // The parts and pages below are overwritten too, because GetEffectivePageFormat prefers
        // the deepest defined format and would otherwise still find their old ones.
        ForEachLockedChild<ScorePart>(context->m_ahScoreParts, context->m_nScorePartCount,
                                      [&](ScorePart& part) {
                                          part.m_Format = format;
                                          writePages(part);
                                      });
        return SelectScorePart(context, cursor, 0);
    case SL_SCOREPART:
        writePages(*c->m_pScorePart);
        return SelectPage(context, cursor, 0);
    default:
        // A page has no formats below it, so the write above was enough.
        return 1;
    }
}
