// Edit > Arrange Systems over a scripted dialog: fixed spacing everywhere,
// a number of systems per page shared out, too many systems stopped with
// the message and the earlier groups kept, and refused entries.

#include "dialogs/new_doc_dialog.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "support/scripted_message_box.h"
#include "vovdoc/commands/arrange_systems.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

struct ScriptedArrange : IArrangeSystemsDialog {
    int answer = 0;
    ArrangeSystemsChoice entered;
    ArrangeSystemsChoice shown;
    int ArrangeSystems(ArrangeSystemsChoice& choice) override
    {
        shown = choice;
        choice = entered;
        return answer;
    }
};

// A new score of `systems` systems of one staff.
std::unique_ptr<CEMFDoc> newScore(int systems)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    record.m_StaffTable.m_nCount = 1;
    record.m_nStavesPerSystem = 1;
    record.m_nSystems = systems;
    auto doc = std::make_unique<CEMFDoc>();
    EXPECT_EQ(CreateFromNewDocDialog(*doc, record), 1);
    return doc;
}

// The spacing below every system of the first score part, page by page.
std::vector<int> spacings(CEMFDoc& doc)
{
    CScore& score = *doc.GetScore();
    std::vector<int> found;
    score.UnselectToLevel(3, 16);
    score.SelectScorePart(3, 0);
    for (int page = 0; score.SelectPage(3, page) != 0; ++page)
        for (int system = 0; score.SelectSystem(3, system) != 0; ++system) {
            const SystemStaffTable* table = score.GetStaffTable(3);
            found.push_back(table->m_aEntries[table->m_nCount - 1].m_nGapBelow);
        }
    score.UnselectToLevel(3, 16);
    return found;
}

int masterSpacing(CEMFDoc& doc)
{
    CScore& score = *doc.GetScore();
    score.SelectScorePart(3, 0);
    const SystemStaffTable* master = score.GetMasterStaffTable(3);
    return master->m_aEntries[master->m_nCount - 1].m_nGapBelow;
}

} // namespace

TEST(ArrangeSystems, FixedSpacingGoesIntoEverySystemAndTheMasterTable)
{
    auto doc = newScore(4);
    ScriptedArrange dialog;
    dialog.answer = kArrangeFixedSpacing;
    dialog.entered.m_nSpacing = 250;
    EXPECT_EQ(OnArrangeSystems(*doc, dialog), 1);
    const std::vector<int> found = spacings(*doc);
    ASSERT_FALSE(found.empty());
    for (const int spacing : found)
        EXPECT_EQ(spacing, 250);
    EXPECT_EQ(masterSpacing(*doc), 250);
    EXPECT_EQ(CanUndo(doc->GetHeader()), 1) << "one step";
}

TEST(ArrangeSystems, RefusedEntriesChangeNothing)
{
    struct Row {
        const char* name;
        int answer;
        int spacing;
        int systems;
    };
    const Row rows[] = {{"Cancel", 0, 100, 2},
                        {"no systems a page", kArrangeSystemsPerPage, 100, 0},
                        {"negative spacing", kArrangeFixedSpacing, -5, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = newScore(3);
        const std::vector<int> before = spacings(*doc);
        ScriptedArrange dialog;
        dialog.answer = row.answer;
        dialog.entered = {row.spacing, row.systems};
        EXPECT_EQ(OnArrangeSystems(*doc, dialog), 0);
        EXPECT_EQ(spacings(*doc), before);
        EXPECT_EQ(CanUndo(doc->GetHeader()), 0);
    }
}

TEST(ArrangeSystems, OneSystemAPageTakesTheRestOfThePage)
{
    auto doc = newScore(2);
    ScriptedArrange dialog;
    dialog.answer = kArrangeSystemsPerPage;
    dialog.entered.m_nSystemsPerPage = 1;
    EXPECT_EQ(OnArrangeSystems(*doc, dialog), 1);
    // Each system alone on its page: the space below is what it leaves.
    const std::vector<int> found = spacings(*doc);
    ASSERT_FALSE(found.empty());
    for (const int spacing : found)
        EXPECT_GT(spacing, 1000) << "most of a page";
}

namespace
{

// Systems 800 high (one staff of a type 797 high, plus its staff count and
// 2) on a page whose usable height is 3000; with `tallLast`, the last
// system's staff is of a type 2500 high.
std::unique_ptr<CEMFDoc> tallSystems(int systems, bool tallLast)
{
    auto doc = newScore(systems);
    CScore& score = *doc->GetScore();
    score.SelectScorePart(3, 0);
    const SystemStaffTable* master = score.GetMasterStaffTable(3);
    score.GetStaffTypes()->m_aTypes[master->m_aEntries[0].m_bStaffType].m_nSize = 797;
    score.SelectPage(3, 0);
    PageFormat* format = GetEffectivePageFormat(score.GetContext(), 3);
    EXPECT_NE(format, nullptr);
    if (format == nullptr)
        return doc;
    format->SetSize(format->Width(), 3000 + static_cast<std::int16_t>(format->m_awWords[8]) +
                                         static_cast<std::int16_t>(format->m_awWords[9]));
    if (tallLast) {
        StaffTypeTable* types = score.GetStaffTypes();
        const int tall = types->m_nCount < kMaxStaffTypes ? types->m_nCount++ : kMaxStaffTypes - 1;
        types->m_aTypes[tall] = types->m_aTypes[master->m_aEntries[0].m_bStaffType];
        types->m_aTypes[tall].m_nSize = 2500;
        score.SelectSystem(3, systems - 1);
        score.GetStaffTable(3)->m_aEntries[0].m_bStaffType = static_cast<std::uint8_t>(tall);
    }
    score.UnselectToLevel(3, 16);
    return doc;
}

} // namespace

TEST(ArrangeSystems, ThreeSystemsAPageShareWhatTheyLeave)
{
    auto doc = tallSystems(4, false);
    ScriptedArrange dialog;
    dialog.answer = kArrangeSystemsPerPage;
    dialog.entered.m_nSystemsPerPage = 3;
    OnArrangeSystems(*doc, dialog);
    const std::vector<int> found = spacings(*doc);
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(found[0], 199) << "(3000 - 2400) / 3 - 1";
    EXPECT_EQ(found[1], 199);
    EXPECT_EQ(found[2], 199);
}

TEST(ArrangeSystems, TooManySystemsStopWithTheMessageKeepingEarlierGroups)
{
    // The first three share their page; the fourth and the tall fifth
    // overflow it.
    auto doc = tallSystems(5, true);
    ScriptedMessageBox messages;
    ScriptedArrange dialog;
    dialog.answer = kArrangeSystemsPerPage;
    dialog.entered.m_nSystemsPerPage = 3;
    const std::vector<int> before = spacings(*doc);
    OnArrangeSystems(*doc, dialog);
    // The layout after it may ask about the tall system's page as well.
    ASSERT_GE(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].textId, 61494);
    EXPECT_EQ(messages.Calls()[0].captionId, 61493);
    const std::vector<int> found = spacings(*doc);
    ASSERT_EQ(found.size(), before.size());
    EXPECT_EQ(found[0], 199);
    EXPECT_EQ(found[2], 199);
    EXPECT_EQ(found[3], before[3]) << "the unfinished group as it was";
    EXPECT_EQ(CanUndo(doc->GetHeader()), 1) << "one step undoes the groups set";
}
