// Edit > Score Header over a scripted dialog: the header's height, the
// path taken (in place when the first staff leaves room, else a score
// transaction), texts cut to their fields on both paths, one step that
// Undo and Redo take back and forth, and the hint under its application
// flag.

#include "dialogs/new_doc_dialog.h"
#include "platform/memory_block.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/score_header_command.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{

struct ScriptedHeader : IScoreHeaderDialog {
    bool ok = true;
    std::string title;
    std::string subtitle;
    std::uint8_t visibility = 0x7;
    bool tick = false;
    int hints = 0;
    bool ScoreHeader(ScoreHeaderChoice& choice) override
    {
        choice.m_strTitle = title;
        choice.m_strSubtitle = subtitle;
        choice.m_bVisibility = visibility;
        return ok;
    }
    void HeaderHint(bool& dontShowAgain) override
    {
        ++hints;
        dontShowAgain = tick;
    }
};

std::unique_ptr<CEMFDoc> newScore()
{
    NewScoreSettings record = StoredNewDocumentRecord();
    auto doc = std::make_unique<CEMFDoc>();
    EXPECT_EQ(CreateFromNewDocDialog(*doc, record), 1);
    CScore& score = *doc->GetScore();
    ResetCursor(score.GetContext(), 0);
    score.SelectScorePart(0, 0);
    score.SelectPage(0, 0);
    return doc;
}

// Which header lines the first score part of a version shows.
std::uint8_t visibilityOf(const ScoreContext& context)
{
    const auto* part = static_cast<const ScorePart*>(platform::BlockLock(context.m_ahScoreParts[0]));
    const std::uint8_t visibility = part != nullptr ? part->m_bHeaderVisibility : 0;
    platform::BlockUnlock(context.m_ahScoreParts[0]);
    return visibility;
}

// Moves the first staff of the first page far enough down for any header.
void roomAboveFirstStaff(CEMFDoc& doc)
{
    CScore& score = *doc.GetScore();
    score.SelectSystem(0, 0);
    score.SelectStave(0, 0);
    SRect rect{};
    score.GetStaveRect(0, rect);
    rect.top = static_cast<std::int16_t>(rect.top + 2000);
    rect.bottom = static_cast<std::int16_t>(rect.bottom + 2000);
    score.SetStaveRect(0, rect);
    ResetCursor(score.GetContext(), 0);
    score.SelectScorePart(0, 0);
    score.SelectPage(0, 0);
}

} // namespace

TEST(ScoreHeader, TheHeaderHeightCountsWhatIsShown)
{
    struct Row {
        const char* title;
        const char* subtitle;
        std::uint8_t visibility;
        int tempo;
        int height;
    };
    const Row rows[] = {{"Sonata", "", 0x1, 0, 300},        {"Sonata", "Op. 2", 0x3, 0, 400},
                        {"Sonata", "Op. 2", 0x3, 120, 500}, {"", "Op. 2", 0x2, 0, 200},
                        {"Sonata", "Op. 2", 0x0, 0, 0},     {"", "", 0x3, 90, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.title << "/" << row.subtitle << "/" << row.tempo);
        ScoreHeaderChoice choice;
        choice.m_strTitle = row.title;
        choice.m_strSubtitle = row.subtitle;
        choice.m_bVisibility = row.visibility;
        EXPECT_EQ(ScoreHeaderHeight(choice, row.tempo), row.height);
    }
}

TEST(ScoreHeader, BothPathsCutTheTextsAndLeaveOneStepToUndo)
{
    const std::string longTitle(60, 'T');
    struct Row {
        const char* name;
        bool room;
        const char* title;
        bool inPlace;
    };
    // An empty title and subtitle without a tempo never goes in place.
    const Row rows[] = {{"in place", true, longTitle.c_str(), true},
                        {"transaction, no room", false, longTitle.c_str(), false},
                        {"transaction, nothing shown", true, "", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto doc = newScore();
        doc->GetScore()->GetContext()->m_nTempo = 0;
        if (row.room)
            roomAboveFirstStaff(*doc);
        const ScoreContext* before = doc->GetScore()->GetContext();
        const std::string oldTitle = before->m_szTitle;
        const std::uint8_t oldVisibility = visibilityOf(*doc->GetScore()->GetContext());
        ScriptedHeader dialog;
        dialog.visibility = static_cast<std::uint8_t>(oldVisibility ^ 0x4);
        dialog.title = row.title;
        dialog.subtitle = row.room ? "" : longTitle;
        std::uint32_t flags = 0;
        EXPECT_EQ(OnScoreHeader(*doc, dialog, flags), 1);
        ScoreContext* context = doc->GetScore()->GetContext();
        EXPECT_EQ(context == before, row.inPlace) << "a transaction makes a new version";
        EXPECT_EQ(std::string(context->m_szTitle), std::string(row.title).substr(0, 47));
        EXPECT_LE(std::strlen(context->m_szSubtitle), 47u);
        EXPECT_EQ(CanUndo(doc->GetHeader()), 1);
        EXPECT_EQ(dialog.hints, 0) << "no hint without the flag";
        const std::string newTitle = context->m_szTitle;

        // Undo gives the old header back and Redo the new one, on both
        // paths (in place the step is a whole-score snapshot, which once
        // held the staves only).
        ScoreContext* active = nullptr;
        ASSERT_NE(Undo(doc->GetHeader(), &active), 0);
        EXPECT_EQ(std::string(active->m_szTitle), oldTitle);
        EXPECT_EQ(visibilityOf(*active), oldVisibility);
        ASSERT_NE(Redo(doc->GetHeader(), &active), 0);
        EXPECT_EQ(std::string(active->m_szTitle), newTitle);
        EXPECT_EQ(visibilityOf(*active), oldVisibility ^ 0x4);
    }
}

TEST(ScoreHeader, TheHintShowsUnderItsFlagUntilTicked)
{
    auto doc = newScore();
    ScriptedHeader dialog;
    dialog.title = "Air";
    std::uint32_t flags = kAppShowHeaderHint | 0x100;
    OnScoreHeader(*doc, dialog, flags);
    EXPECT_EQ(dialog.hints, 1);
    EXPECT_EQ(flags, kAppShowHeaderHint | 0x100);
    dialog.tick = true;
    OnScoreHeader(*doc, dialog, flags);
    EXPECT_EQ(dialog.hints, 2);
    EXPECT_EQ(flags, 0x100u) << "ticked: never again";
    dialog.ok = false;
    EXPECT_EQ(OnScoreHeader(*doc, dialog, flags), 0) << "Cancel";
}
