/*
 * Answers the object cursors by passing each request to the CEditScore given at construction, with
 * no state, check or result of its own.
 */
#include "edit_score_host.h"

#include "vovdoc/edit_score.h"

ScoreHeader* CEditScoreHost::GetHeader() const
{
    return m_Score.GetHeader();
}

ScoreContext* CEditScoreHost::GetContext() const
{
    return m_Score.GetContext();
}

// The pointer leads to the score's own table, so changes made through it change the score, and it
// lasts no longer than the score.
CTextStyleTable* CEditScoreHost::GetTextStyles()
{
    return &m_Score.m_TextStyles;
}

int CEditScoreHost::CopyCursorPosition(int destination, int source, int depth)
{
    return m_Score.CopyCursorPosition(destination, source, depth);
}

int CEditScoreHost::GetStaffEntryPart(int cursor, int n) const
{
    return m_Score.GetStaffEntryPart(cursor, n);
}

int CEditScoreHost::SelectStaveOfPart(int cursor, int part)
{
    return m_Score.SelectStaveOfPart(cursor, part);
}

void CEditScoreHost::BeginEdit(int kind)
{
    m_Score.BeginEdit(kind);
}

void CEditScoreHost::EndEdit(bool commit)
{
    m_Score.EndEdit(commit);
}
