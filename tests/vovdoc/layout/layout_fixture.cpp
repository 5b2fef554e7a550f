/*
 * Builds the scores the layout tests run on, reads their pages back, and logs what layout asks of
 * staves. The readers all walk with cursor 1: each resets it and selects score part 0 again, so
 * they can be called in any order but leave cursor 1 moved. Cursor 0 is left alone here and is
 * read only to tell which stave a respacing request concerns.
 */
#include "layout_fixture.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/page_layout.h"

#include <gtest/gtest.h>

NewScoreSettings LayoutSettings(int paper, int systemType, int parts, int systems, int lineSpacing)
{
    NewScoreSettings settings;
    SetPageFormatDefaults(settings.m_Format);
    // Width and height are derived from this paper at the 300 dpi set in word 4, so the three must
    // change together; Letter gives 2550 by 3300.
    settings.m_Format.m_awWords[1] = static_cast<std::uint16_t>(paper);
    settings.m_Format.m_awWords[4] = 300;
    settings.m_Format.m_awWords[6] = static_cast<std::uint16_t>(GetPaperWidth(paper, 300));
    settings.m_Format.m_awWords[7] = static_cast<std::uint16_t>(GetPaperHeight(paper, 300));
    settings.m_nSystemType = systemType;
    settings.m_nLineSpacing = lineSpacing;
    settings.m_nSystems = systems;
    SystemStaffTable builtIn{};
    LoadDefaultStaffTable(builtIn, systemType, paper);
    SystemStaffTable& table = settings.m_StaffTable;
    table.m_nDefined = 1;
    table.m_nCount = static_cast<std::int16_t>(parts);
    for (int n = 0; n < parts; ++n) {
        // The modulo repeats the built-in rows when there are more parts than rows: two rows and
        // three parts take rows 0, 1, 0. The built-in table must therefore not be empty.
        table.m_aEntries[n] = builtIn.m_aEntries[n % builtIn.m_nCount];
        // Renumbered after the copy, since repeated rows would otherwise share a part and stave
        // slot.
        table.m_aEntries[n].m_bPart = static_cast<std::uint8_t>(n);
        table.m_aEntries[n].m_bStaveSlot = static_cast<std::uint8_t>(n);
    }
    settings.m_nStavesPerSystem = parts;
    settings.m_strTitle = "Sonata";
    settings.m_strSubtitle = "Composer";
    return settings;
}

LayoutDoc::LayoutDoc(NewScoreSettings given) : settings(std::move(given))
{
    EXPECT_TRUE(doc.CreateScore());
    // The member is passed, not the parameter, because creation may adjust it: a piano score with
    // one part comes back as solo, and tests read that from `settings`.
    EXPECT_EQ(Score().CreateNewScore(settings), 1);
    // Comes after creation, so that undoing the first transaction leads back to the finished
    // score.
    EXPECT_EQ(InitUndoBaseline(doc.GetHeader()), 1);
}

int LayoutDoc::Pages()
{
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    return GetPageCount(context, 1);
}

std::vector<SRect> LayoutDoc::Systems(int page)
{
    std::vector<SRect> rects;
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    SelectPage(context, 1, page);
    // The walk ends at the first index that cannot be selected, so no system count is needed.
    for (int system = 0; SelectSystem(context, 1, system); ++system)
        rects.push_back(*GetSystemRect(context, 1));
    return rects;
}

std::vector<SRect> LayoutDoc::Staves(int page, int system)
{
    std::vector<SRect> rects;
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    SelectPage(context, 1, page);
    SelectSystem(context, 1, system);
    for (int stave = 0; SelectStave(context, 1, stave); ++stave)
        rects.push_back(*GetStaveRect(context, 1));
    return rects;
}

PageFormat LayoutDoc::Format(int page)
{
    ScoreContext* context = Context();
    ResetCursor(context, 1);
    SelectScorePart(context, 1, 0);
    SelectPage(context, 1, page);
    return *GetEffectivePageFormat(context, 1);
}

// Installing returns the respacing that was active, kept for the destructor. Nested recorders must
// therefore end in reverse order of creation.
RecordingRespacing::RecordingRespacing() : previous(SetStaveRespacing(this)) {}

RecordingRespacing::~RecordingRespacing()
{
    SetStaveRespacing(previous);
}

namespace
{

ScorePos staveOfCursor0(ScoreContext* context)
{
    const ScoreCursor& cursor = context->m_aCursors[0];
    // Score part, page, system and stave, in that order.
    return MakeScorePos(cursor.m_anIndex[0], cursor.m_anIndex[1], cursor.m_anIndex[2],
                        cursor.m_anIndex[3]);
}

} // namespace

int RecordingRespacing::StretchMeasure(ScoreContext* context, int n)
{
    calls.push_back({"stretch", staveOfCursor0(context), n});
    // Reports 1 without touching the measures, so the rectangles read back come from layout alone.
    return 1;
}

void RecordingRespacing::ScaleStaveVertically(ScoreContext* context, int n)
{
    calls.push_back({"scale", staveOfCursor0(context), n});
}
