#pragma once
// A score of one stave, selected in ScoreCursor 0, that is its own host, for
// the fuzz targets and seed writers of the score store's clipboard readers.
// The stave is 2280 units wide and 40 high at page (100, 200) of an A4 page
// at 300 dpi.

#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/score_host.h"
#include "store/text_styles.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

class COneStaveScore : public IScoreHost
{
public:
    COneStaveScore()
    {
        m_pHeader = NewScoreHeader();
        m_pContext = InitScoreHeader(m_pHeader);
        SetCurrentScoreHeader(m_pHeader);
        PageFormat& format = m_pContext->m_Format;
        format.m_awWords[0] = 1;
        format.m_awWords[1] = 2;
        format.m_awWords[4] = 300;
        format.m_awWords[6] = 2480;
        format.m_awWords[7] = 3508;
        InsertScorePart(m_pHeader, m_pContext, kSelectNext, "Part", "P");
        InsertPage(m_pHeader, m_pContext, kSelectNext);
        InsertSystem(m_pHeader, m_pContext, kSelectNext, {100, 200, 2380, 240});
        InsertStave(m_pContext, kSelectNext, {100, 200, 2380, 240});
        FirstObject(m_pContext, 0);
    }
    ~COneStaveScore() override { CloseJournal(m_pHeader); }
    COneStaveScore(const COneStaveScore&) = delete;
    COneStaveScore& operator=(const COneStaveScore&) = delete;

    ScoreHeader* GetHeader() const override { return m_pHeader; }
    ScoreContext* GetContext() override
    {
        SetCurrentScoreHeader(m_pHeader);
        return m_pContext;
    }
    CTextStyleTable* GetTextStyles() override { return &m_Styles; }
    int CopyCursorPosition(int, int, int) override { return 0; }
    int GetStaffEntryPart(int, int) const override { return -1; }
    int SelectStaveOfPart(int, int) override { return -1; }
    void BeginEdit(int) override {}
    void EndEdit(bool) override {}

private:
    ScoreHeader* m_pHeader = nullptr;
    ScoreContext* m_pContext = nullptr;
    CTextStyleTable m_Styles;
};
