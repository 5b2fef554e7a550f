#include "layout_fixture.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/layout_services.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/staff_tables.h"

#include <gtest/gtest.h>

namespace
{

int typeSize(ScoreContext* context, int type)
{
    return context->m_StaffTypes.m_aTypes[type].m_nSize;
}

} // namespace

// The system type decides how staff types are sized: a piano score takes
// the line spacing, also when its one part makes it an ordinary score.
TEST(NewScore, SystemTypeAndStaffSizes)
{
    struct Row {
        const char* name;
        int systemType;
        int parts;
        int expectedType;
        int expectedSize;
    };
    const Row rows[] = {
        {"piano with two staves", kSystemTypePiano, 2, kSystemTypePiano, 80},
        {"piano with one staff", kSystemTypePiano, 1, kSystemTypeSolo, 80},
        {"solo keeps the built-in size", kSystemTypeSolo, 1, kSystemTypeSolo, 100},
    };
    for (const Row& row : rows) {
        LayoutDoc score(LayoutSettings(kPaperLetter, row.systemType, row.parts, 2, 80));
        EXPECT_EQ(score.settings.m_nSystemType, row.expectedType) << row.name;
        ScoreContext* context = score.Context();
        ResetCursor(context, 1);
        ASSERT_TRUE(SelectScorePart(context, 1, 0)) << row.name;
        const ScorePart& part = *context->m_aCursors[1].m_pScorePart;
        EXPECT_EQ(part.m_abKept[0], row.expectedType) << row.name;
        EXPECT_EQ(part.m_abKept[1], 1) << row.name << ": insert clefs";
        EXPECT_EQ(part.m_Master.m_nCount, row.parts) << row.name;
        ASSERT_GE(context->m_StaffTypes.m_nCount, 1) << row.name;
        for (int type = 0; type < context->m_StaffTypes.m_nCount; ++type)
            EXPECT_EQ(typeSize(context, type), row.expectedSize) << row.name;
        EXPECT_EQ(part.m_bHeaderVisibility, 3) << row.name;
        EXPECT_STREQ(context->m_szTitle, "Sonata") << row.name;
        EXPECT_EQ(context->m_nTempo, 120) << row.name;
        EXPECT_EQ(context->m_nBeatUnit, 4) << row.name;
        EXPECT_EQ(GetTemplateCount(context->m_Templates), kDefaultTemplateCount) << row.name;
    }
}

// Systems and staves of a new score, against the rectangles the layout's
// formulas give for the paper: systems span the margins, staves follow one
// another by their size and gap, and each system starts where the staves of
// the one above ended.
TEST(NewScore, RectanglesFollowThePaperAndTheStaffTable)
{
    for (const int paper : {kPaperLetter, kPaperA4}) {
        LayoutDoc score(LayoutSettings(paper, kSystemTypePiano, 2, 3, 90));
        const PageFormat& format = score.settings.m_Format;
        const int left = format.m_awWords[10];
        const int right = format.m_awWords[6] - format.m_awWords[11];
        ASSERT_EQ(score.Pages(), 1);
        const std::vector<SRect> systems = score.Systems(0);
        ASSERT_EQ(systems.size(), 3u) << paper;
        const SystemStaffTable& table = score.settings.m_StaffTable;
        int y = format.m_awWords[kTopMarginWord];
        for (int system = 0; system < 3; ++system) {
            // Height without the last gap: sizes plus the gaps between staves.
            const int height = 90 + table.m_aEntries[0].m_nGapBelow + 90;
            EXPECT_EQ(systems[system].left, left) << paper;
            EXPECT_EQ(systems[system].right, right) << paper;
            EXPECT_EQ(systems[system].top, y) << paper << " system " << system;
            EXPECT_EQ(systems[system].bottom, y + height + 1) << paper << " system " << system;
            const std::vector<SRect> staves = score.Staves(0, system);
            ASSERT_EQ(staves.size(), 2u);
            for (int stave = 0; stave < 2; ++stave) {
                EXPECT_EQ(staves[stave].left, left) << paper;
                EXPECT_EQ(staves[stave].right, right) << paper;
                EXPECT_EQ(staves[stave].top, y) << paper << " stave " << stave;
                EXPECT_EQ(staves[stave].bottom, y + 90 + 1) << paper << " stave " << stave;
                y += 90 + table.m_aEntries[stave].m_nGapBelow;
            }
        }
    }
}

// The part names' room at the left of a system becomes its left indent.
TEST(NewScore, TheNameOverhangIndentsEverySystem)
{
    const NameOverhangMeasure previous =
        SetNameOverhangMeasure([](CScore&, int) { return 120; });
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 2));
    SetNameOverhangMeasure(previous);
    for (const SRect& system : score.Systems(0))
        EXPECT_EQ(system.left, score.settings.m_Format.m_awWords[10] + 120);
    EXPECT_EQ(score.Staves(0, 1)[0].left, score.settings.m_Format.m_awWords[10] + 120);
}

TEST(NewScore, PageFormatDefaultsComeFromTheDocumentOptions)
{
    PageFormat format{};
    SetPageFormatDefaults(format);
    EXPECT_EQ(format.m_awWords[0], 1);
    EXPECT_EQ(format.m_awWords[1], kPaperLetter);
    EXPECT_EQ(format.m_awWords[4], 300);
    EXPECT_EQ(format.Width(), 2550);
    EXPECT_EQ(format.Height(), 3300);
    for (int margin = 8; margin <= 11; ++margin)
        EXPECT_EQ(format.m_awWords[margin], 100) << margin;
}
