// Edit > Tempo with the Tempo dialog scripted.

#include "dialogs/new_doc_dialog.h"
#include "dialogs/tempo_dialog.h"
#include "store/tagged_cursors.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/commands/tempo_command.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/new_score_settings.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <optional>

namespace
{

// Shows the quarter tempo it was given and answers with another, or Cancel.
struct ScriptedTempoDialog : ITempoDialog {
    CTempoMarkCursor mark;
    std::optional<int> answer;
    int shown = 0;
    // The mark must exist before OnTempo asks for it, because Record() hands out its address and
    // DoModal() reads and writes through the same object.
    ScriptedTempoDialog() { mark.CreateDetached(); }
    CTempoMarkCursor* Record() override { return &mark; }
    bool DoModal() override
    {
        // Reads the tempo before the answer overwrites it, so shown holds what the command put
        // into the mark.
        shown = mark.GetQuarterTempo();
        if (answer)
            mark.SetQuarterTempo(*answer, 4);
        return answer.has_value();
    }
};

} // namespace

// A positive tempo is one undoable score transaction; a negative stored
// tempo stays negative and is stored without one; Cancel changes nothing.
TEST(TempoCommand, StoredTempoAndItsUndo)
{
    struct Row {
        const char* name;
        int stored;
        std::optional<int> answer;
        int shown;
        int after;
        // Compared with CanUndo on the document header: the negative row changes the score and
        // marks it modified, yet leaves nothing to undo.
        bool undoable;
        bool modified;
    };
    const Row rows[] = {
        {"120 becomes 96 in a transaction", 120, 96, 120, 96, true, true},
        {"-120 stays negative, no transaction", -120, 80, 120, -80, false, true},
        {"Cancel", 120, std::nullopt, 120, 120, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingMidiLink link;
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        // Written straight into the context, so the setup leaves no undo step of its own; the
        // Cancel row relies on that.
        doc.GetScore()->GetContext()->m_nTempo = static_cast<std::int16_t>(row.stored);
        ScriptedTempoDialog dialog;
        dialog.answer = row.answer;
        EXPECT_EQ(OnTempo(doc, dialog), row.answer ? 1 : 0);
        EXPECT_EQ(dialog.shown, row.shown);
        EXPECT_EQ(doc.GetScore()->GetContext()->m_nTempo, row.after);
        EXPECT_EQ(CanUndo(doc.GetHeader()) != 0, row.undoable);
        EXPECT_EQ(doc.IsModified(), row.modified);
        // After Cancel no tempo is checked on the link. In the row with -120 the dialog shows 120,
        // the answer 80 is stored as -80, and -80 with its sign is also the last tempo the link
        // recorded.
        if (row.answer) {
            ASSERT_FALSE(link.m_aTempos.empty());
            EXPECT_EQ(link.m_aTempos.back(), row.after);
        }
    }
}
