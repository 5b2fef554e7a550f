// The parts of a recognised score part and the format of its pages, on
// scores built by hand.

#include "recognition/driver/recognised_parts.h"
#include "recognition/pages/recognition_job.h"

#include "dialogs/instemp_file.h"
#include "store/part_names.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

struct PartNames {
    std::vector<std::string> names;
    std::vector<std::string> abbreviations;
};

PartNames NamesOf(ScoreContext* context, int parts)
{
    PartNames names;
    for (int p = 0; p < parts; ++p) {
        const char* name = nullptr;
        const char* abbreviation = nullptr;
        GetPartNames(context, 0, p, &name, &abbreviation);
        names.names.emplace_back(name != nullptr ? name : "");
        names.abbreviations.emplace_back(abbreviation != nullptr ? abbreviation : "");
    }
    return names;
}

// Staves per system name the parts; the second system of two pages has one
// stave less, which takes the lower parts unless Part Linking counts from the
// top.
TEST(NameRecognisedParts, PartsByStavesPerSystem)
{
    struct Case {
        const char* name;
        int staves;
        bool letterO;
        std::vector<std::string> names;
        std::vector<std::string> abbreviations;
    };
    const std::vector<Case> cases = {
        {"one part: a nylon guitar", 1, false, {"Nylon Guitar"}, {}},
        {"two: the piano's hands", 2, false, {"PianoR", "PianoL"}, {}},
        {"three: flute and piano", 3, false, {"Flute", "PianoR", "PianoL"}, {}},
        {"four: numbered", 4, false, {"Part 1", "Part 2", "Part 3", "Part 4"}, {"Prt1", "Prt2", "Prt3", "Prt4"}},
        {"four with the letter o", 4, true, {"Part #1", "Part #2", "Part #3", "Part #4"}, {"P 1", "P 2", "P 3", "P 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScore score{ScoreShape{1, 2, 2, c.staves}};
        LoadInstrumentTemplates(GetInstrumentTemplates(score.context));
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        if (c.letterO)
            GetScoreCursor(score.context, 0)->m_pScorePart->m_abKept[0] = 'o';
        EXPECT_EQ(NameRecognisedParts(score.context, 0, 8, 0), c.staves);
        EXPECT_EQ(GetScoreCursor(score.context, 0)->m_pScorePart->m_bFlags & 0x0F, 8);
        const PartNames names = NamesOf(score.context, c.staves);
        EXPECT_EQ(names.names, c.names);
        if (!c.abbreviations.empty()) {
            EXPECT_EQ(names.abbreviations, c.abbreviations);
        }
        EXPECT_EQ(GetStaffTable(score.context, 0)->m_nCount, c.staves) << "one master entry per part";
    }
}

TEST(NameRecognisedParts, PartLinkingCountsFromTheTopElseFromTheBottom)
{
    for (const int linking : {0, 1}) {
        SCOPED_TRACE(linking != 0 ? "from the top" : "from the bottom");
        TestScore score{ScoreShape{1, 1, 1, 3}};
        // A second system of two staves.
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        SelectPage(score.context, 0, 0);
        ASSERT_EQ(AppendNode(score.header, score.context, 2), 1);
        ASSERT_EQ(AppendNode(score.header, score.context, 3), 1);
        ASSERT_EQ(AppendNode(score.header, score.context, 3), 1);
        ResetCursor(score.context, 0);
        SelectScorePart(score.context, 0, 0);
        ASSERT_EQ(NameRecognisedParts(score.context, 0, 8, linking), 3);
        SelectPage(score.context, 0, 0);
        SelectSystem(score.context, 0, 1);
        const SystemStaffTable& table = *GetLevelStaffTable(score.context, 0);
        EXPECT_EQ(table.m_aEntries[0].m_bPart, linking != 0 ? 0 : 1);
        EXPECT_EQ(table.m_aEntries[1].m_bPart, linking != 0 ? 1 : 2);
    }
}

// A page of 2000 x 2800 dots at 300 dpi on A4 paper (8.27 x 11.69 in): the
// growth is shared between the margins and the systems move by its half.
TEST(NormalisePageFormat, RaisedToThePaperSize)
{
    TestScore score{ScoreShape{1, 1, 1, 1}};
    ResetCursor(score.context, 0);
    SelectScorePart(score.context, 0, 0);
    SelectPage(score.context, 0, 0);
    PageFormat& format = *GetPageFormat(score.context, 0);
    const std::uint16_t words[12] = {1, 4, 0, 3, 300, 4, 2000, 2800, 100, 100, 100, 100};
    std::copy(std::begin(words), std::end(words), format.m_awWords);
    SelectSystem(score.context, 0, 0);
    const SRect before = *GetSystemRect(score.context, 0);
    UnselectSystem(score.context, 0);
    RecognitionJob job;
    job.m_dMinWidth = 8.27;
    job.m_dMinHeight = 11.69;
    job.m_nStaffSizeClass = 2;
    NormalisePageFormat(score.context, job);
    const PageFormat& page = *GetPageFormat(score.context, 0);
    EXPECT_EQ(page.m_awWords[6], 2481);
    EXPECT_EQ(page.m_awWords[7], 3507);
    EXPECT_EQ(page.m_awWords[10], 100 + 241);
    EXPECT_EQ(page.m_awWords[11], 100 + 241);
    EXPECT_EQ(page.m_awWords[8], 100 + 354);
    EXPECT_EQ(page.m_awWords[1], 2);
    SelectSystem(score.context, 0, 0);
    EXPECT_EQ(GetSystemRect(score.context, 0)->left, before.left + 241);
    EXPECT_EQ(GetSystemRect(score.context, 0)->top, before.top + 354);
    const PageFormat& part = GetScoreCursor(score.context, 0)->m_pScorePart->m_Format;
    EXPECT_EQ(part.m_awWords[4], 300);
    EXPECT_EQ(part.m_awWords[6], 2481);
    EXPECT_EQ(part.m_awWords[1], 2) << "the score part's first page gives it the staff size";
}

} // namespace
