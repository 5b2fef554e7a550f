/*
 * Builds a score tree through the store's own insertion calls, using cursor 0. The TestScore
 * constructor walks score parts, pages, systems and staves in nested loops and calls AppendNode
 * for each node, which adds it under whatever that cursor has selected. The score is made current
 * before the first insertion, and a failed insertion is reported to GoogleTest without stopping
 * the build.
 */
#include "score_fixture.h"

#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/tree_insert.h"
#include "store/undo_journal.h"

#include <gtest/gtest.h>

PageFormat TestPageFormat()
{
    PageFormat format{};
    format.m_awWords[0] = 1;
    format.m_awWords[1] = 2;
    format.m_awWords[4] = 300;
    format.m_awWords[6] = 2480;
    format.m_awWords[7] = 3508;
    for (int margin = 8; margin < 12; ++margin)
        format.m_awWords[margin] = 150;
    return format;
}

int AppendNode(ScoreHeader* header, ScoreContext* context, int depth)
{
    // Children are counted under cursor 0's selection, so the levels above the wanted depth must
    // already be selected.
    const int counts[4] = {GetScorePartCount(context), GetPageCount(context, 0),
                           GetSystemCount(context, 0), GetStaveCount(context, 0)};
    const int count = counts[depth];
    int (*const unselect[4])(ScoreContext*, int) = {UnselectScorePart, UnselectPage, UnselectSystem,
                                                    UnselectStave};
    int (*const select[4])(ScoreContext*, int, int) = {SelectScorePart, SelectPage, SelectSystem,
                                                       SelectStave};
    unselect[depth](context, 0);
    if (count > 0)
        select[depth](context, 0, count - 1);
    // Boxes step down 300 units per sibling: the first spans 200 to 300, the third 800 to 900.
    // Only systems and staves use the box, and from a count of 109 its bottom no longer fits 16
    // bits.
    const SRect rect{100, static_cast<std::int16_t>(200 + 300 * count), 2380,
                     static_cast<std::int16_t>(300 + 300 * count)};
    switch (depth) {
    case 0:
        return InsertScorePart(header, context, 0x7FFF, "Part", "P");
    case 1:
        return InsertPage(header, context, 0x7FFF);
    case 2:
        return InsertSystem(header, context, 0x7FFF, rect);
    default:
        return InsertStave(context, 0x7FFF, rect);
    }
}

TestScore::TestScore(ScoreShape shape)
{
    header = NewScoreHeader();
    context = InitScoreHeader(header);
    SetCurrentScoreHeader(header);
    if (shape.pageFormat)
        context->m_Format = TestPageFormat();
    for (int p = 0; p < shape.scoreParts; ++p) {
        ResetCursor(context, 0);
        if (p > 0)
            SelectScorePart(context, 0, p - 1);
        EXPECT_EQ(AppendNode(header, context, 0), 1);
        for (int g = 0; g < shape.pages; ++g) {
            EXPECT_EQ(AppendNode(header, context, 1), 1);
            for (int s = 0; s < shape.systems; ++s) {
                EXPECT_EQ(AppendNode(header, context, 2), 1);
                for (int t = 0; t < shape.staves; ++t)
                    EXPECT_EQ(AppendNode(header, context, 3), 1);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    ResetCursor(context, 0);
}

TestScore::~TestScore()
{
    CloseJournal(header);
}

bool TestScore::SelectStave(int cursor, int scorePart, int page, int system, int stave)
{
    // Stops at the first failure, leaving the levels already selected as they are. The :: is
    // needed because this method hides the free function of the same name.
    return SelectScorePart(context, cursor, scorePart) && SelectPage(context, cursor, page) &&
           SelectSystem(context, cursor, system) && ::SelectStave(context, cursor, stave);
}
