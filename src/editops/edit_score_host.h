#pragma once
// CEditScoreHost: a document's score object as the host of the object
// cursors. It forwards to the score object; the placement services stay
// those of a score without a view until the view provides them.

#include "store/score_host.h"

class CEditScore;

class CEditScoreHost : public IScoreHost
{
public:
    explicit CEditScoreHost(CEditScore& score) : m_Score(score) {}

    ScoreHeader* GetHeader() const override;
    ScoreContext* GetContext() const override;
    CTextStyleTable* GetTextStyles() override;
    int CopyCursorPosition(int destination, int source, int depth) override;
    int GetStaffEntryPart(int cursor, int n) const override;
    int SelectStaveOfPart(int cursor, int part) override;
    void BeginEdit(int kind) override;
    void EndEdit(bool commit) override;

    CEditScore& Score() const { return m_Score; }

private:
    CEditScore& m_Score;
};
