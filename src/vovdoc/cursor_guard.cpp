/*
 * Puts store cursors back after work that may change the score tree. CSavedCursor uses a stored
 * mark, while CCursorGuard notes the index at each level from score part to stave and selects them
 * again in its destructor, so the score must outlive the guard.
 */
#include "cursor_guard.h"

#include "score_core.h"
#include "store/score_cursor.h"

void CSavedCursor::Save(CScoreCore* score, int cursor, bool restore)
{
    m_pScore = score;
    m_nCursor = cursor;
    m_bRestore = restore;
    if (score != nullptr)
        SaveCursor(score->GetContext(), cursor, m_Mark);
}

void CSavedCursor::Restore()
{
    if (m_bRestore && m_pScore != nullptr)
        RestoreCursor(m_pScore->GetContext(), m_nCursor, m_Mark);
}

CCursorGuard::CCursorGuard(CScoreCore* score, int cursor, bool fallback)
    : m_bFallback(fallback), m_pScore(score), m_nCursor(cursor)
{
    if (score == nullptr || cursor < 0)
        return;
    ScoreContext* context = score->GetContext();
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        m_anIndex[depth] = GetIndexAtDepth(context, cursor, depth);
}

CCursorGuard::~CCursorGuard()
{
    if (m_pScore == nullptr || m_nCursor < 0)
        return;
    ScoreContext* context = m_pScore->GetContext();
    ResetCursor(context, m_nCursor);
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth) {
        if (m_anIndex[depth] < 0)
            continue;
        if (SelectAtDepth(context, m_nCursor, depth, m_anIndex[depth]) != 0)
            continue;
        // If system 3 is gone, the fallback takes system 0 and goes on to the old stave index
        // there; without it the cursor stays on the page.
        if (!m_bFallback || SelectAtDepth(context, m_nCursor, depth, 0) == 0)
            break;
    }
}

// Array elements are destroyed last to first, so cursor 0 is restored after the others.
CCursorGuardSet::CCursorGuardSet(CScoreCore* score)
    : m_aGuards{{score, 0, true}, {score, 1, false}, {score, 2, false}, {score, 3, false}}
{
}
