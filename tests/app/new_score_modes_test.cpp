#include "app/new_score_modes.h"
#include "dialogs/new_doc_dialog.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// Answers as scripted and keeps the record it was shown.
struct ScriptedNewDocDialog : INewDocDialog {
    bool answer = true;
    int systems = 0;
    NewScoreSettings shown;
    bool DoModalNew(NewScoreSettings& record) override
    {
        shown = record;
        if (systems > 0)
            record.m_nSystems = systems;
        return answer;
    }
};

int systemsOfFirstPage(CEMFDoc& doc)
{
    ScoreContext* context = doc.GetScore()->GetContext();
    ResetCursor(context, 3);
    if (!SelectScorePart(context, 3, 0) || !SelectPage(context, 3, 0))
        return -1;
    const int count = GetSystemCount(context, 3);
    ResetCursor(context, 3);
    return count;
}

} // namespace

// The dialog is shown the stored record with tempo 120; Cancel makes no
// score, OK builds the score of the record as the dialog left it.
TEST(NewScoreModes, TheNewDocumentDialogDecidesTheScore)
{
    struct Row {
        const char* name;
        bool answer;
        int systems;
        bool made;
        int expectedSystems;
    };
    const Row rows[] = {
        {"Cancel makes no score", false, 0, false, -1},
        {"OK with the stored record", true, 0, true, 8},
        {"OK with three systems", true, 3, true, 3},
    };
    for (const Row& row : rows) {
        ScriptedNewDocDialog dialog;
        dialog.answer = row.answer;
        dialog.systems = row.systems;
        CNewScoreModes modes(&dialog);
        CEMFDoc doc;
        EXPECT_EQ(modes.RunNewDocumentDialog(doc), row.made) << row.name;
        EXPECT_EQ(dialog.shown.m_nTempo, 120) << row.name;
        EXPECT_EQ(dialog.shown.m_nSystemType, kSystemTypeSolo) << row.name;
        EXPECT_EQ(doc.GetScore() != nullptr, row.made) << row.name;
        if (row.made) {
            EXPECT_EQ(systemsOfFirstPage(doc), row.expectedSystems) << row.name;
        }
    }
}
