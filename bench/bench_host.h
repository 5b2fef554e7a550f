#pragma once
// The score object as the store sees it in a benchmark: one score without a
// view. Cursor positions are copied level by level; with `stavesArePart`,
// stave n of a system shows part n, otherwise no stave has a part.

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_styles.h"

class CBenchHost : public IScoreHost
{
public:
    CBenchHost(ScoreHeader* header, ScoreContext* context, bool stavesArePart = false)
        : m_pHeader(header), m_pContext(context), m_bStavesArePart(stavesArePart)
    {
    }

    ScoreHeader* GetHeader() const override { return m_pHeader; }
    ScoreContext* GetContext() override
    {
        SetCurrentScoreHeader(m_pHeader);
        return m_pContext;
    }
    CTextStyleTable* GetTextStyles() override { return &m_Styles; }
    int CopyCursorPosition(int destination, int source, int depth) override
    {
        for (int level = CD_SCOREPART; level <= CD_STAVE && depth >= LevelOfDepth(level); ++level) {
            const int index = GetIndexAtDepth(m_pContext, source, level);
            if (index < 0 || SelectAtDepth(m_pContext, destination, level, index) == 0)
                return 0;
        }
        return depth;
    }
    int GetStaffEntryPart(int, int n) const override { return m_bStavesArePart ? n : -1; }
    int SelectStaveOfPart(int cursor, int part) override
    {
        if (!m_bStavesArePart)
            return -1;
        return SelectStave(m_pContext, cursor, part) != 0 ? part : -1;
    }
    void BeginEdit(int) override {}
    void EndEdit(bool) override {}

private:
    ScoreHeader* m_pHeader;
    ScoreContext* m_pContext;
    CTextStyleTable m_Styles;
    bool m_bStavesArePart;
};
