// Options > Auto Save... with the dialog scripted: values in range are
// stored, one out of range keeps every stored value, Cancel keeps them too.

#include "dialogs/auto_save_dlg.h"
#include "platform/vov_document_block.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Answers with its record, or Cancel.
struct ScriptedAutoSaveDialog : IAutoSaveDialog {
    AutoSaveOptions answer;
    bool ok = true;
    AutoSaveOptions shown;
    bool DoModal(AutoSaveOptions& options) override
    {
        // Copied before the answer overwrites the record, so a test can check what the dialog was
        // given. On Cancel the record is left untouched.
        shown = options;
        if (ok)
            options = answer;
        return ok;
    }
};

// Puts the stored rule and file back after a case.
struct SavedAutoSaveOptions {
    // Loaded when the object is made, so it must be declared before a case changes the stored
    // options.
    AutoSaveOptions saved = LoadAutoSaveOptions();
    ~SavedAutoSaveOptions()
    {
        // Minutes are the word at offset 0, actions the word at offset 2 and the mode the byte at
        // offset 8, the same places the test fills below.
        g_VovDocBlock.SetWord(0, static_cast<std::uint16_t>(saved.m_Rule.m_nIntervalMinutes));
        g_VovDocBlock.SetWord(2, static_cast<std::uint16_t>(saved.m_Rule.m_nActions));
        g_VovDocBlock.SetByte(8, static_cast<std::uint8_t>(saved.m_Rule.m_nMode));
        AutoSaveFilePath() = saved.m_strPath;
    }
};

} // namespace

TEST(AutoSaveOptions, StoredOnlyWhenEveryValueIsInRange)
{
    struct Row {
        const char* name;
        int minutes;
        int actions;
        std::size_t pathLength;
        bool ok;
        AutoSaveField field;
    };
    // The limits are tried from both sides: 1 to 60 minutes, 5 to 5000 actions and a path of up to
    // 260 characters. Each row out of range has a single bad value, so the field reported is
    // unambiguous. The Cancel row has valid values, so only the Cancel can keep them from being
    // stored.
    const Row rows[] = {
        {"the lowest values", 1, 5, 10, true, AutoSaveField::None},
        {"the highest values", 60, 5000, 260, true, AutoSaveField::None},
        {"0 minutes", 0, 75, 10, true, AutoSaveField::Minutes},
        {"61 minutes", 61, 75, 10, true, AutoSaveField::Minutes},
        {"4 actions", 15, 4, 10, true, AutoSaveField::Actions},
        {"5001 actions", 15, 5001, 10, true, AutoSaveField::Actions},
        {"a path of 261 characters", 15, 75, 261, true, AutoSaveField::Path},
        {"Cancel", 30, 100, 10, false, AutoSaveField::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SavedAutoSaveOptions saved;
        g_VovDocBlock.SetWord(0, 15);
        g_VovDocBlock.SetWord(2, 75);
        g_VovDocBlock.SetByte(8, kAutoSaveWhicheverFirst);
        AutoSaveFilePath() = "/tmp/AutoSave.VOV";
        ScriptedAutoSaveDialog dialog;
        dialog.ok = row.ok;
        // The mode differs from the one stored above, so a mode written by mistake would show as
        // well.
        dialog.answer.m_Rule = AutoSaveRule{row.minutes, row.actions, kAutoSaveEveryActions};
        dialog.answer.m_strPath = std::string(row.pathLength, 'a');
        EXPECT_EQ(CheckAutoSaveOptions(dialog.answer), row.field);
        // For "61 minutes" the dialog answers OK but the field is Minutes, so nothing is stored:
        // the result is 0, and 15 minutes and 75 actions remain.
        const bool stored = row.ok && row.field == AutoSaveField::None;
        EXPECT_EQ(OnAutoSaveOptions(dialog), stored ? 1 : 0);
        EXPECT_EQ(dialog.shown.m_Rule.m_nIntervalMinutes, 15) << "the dialog shows the stored rule";
        EXPECT_EQ(dialog.shown.m_strPath, "/tmp/AutoSave.VOV");
        // Loaded afresh, so the checks see what was really stored and not the dialog's record.
        const AutoSaveOptions now = LoadAutoSaveOptions();
        EXPECT_EQ(now.m_Rule.m_nIntervalMinutes, stored ? row.minutes : 15);
        EXPECT_EQ(now.m_Rule.m_nActions, stored ? row.actions : 75);
        EXPECT_EQ(now.m_Rule.m_nMode, stored ? kAutoSaveEveryActions : kAutoSaveWhicheverFirst);
        // Lengths are enough to tell the paths apart: the stored one has 17 characters, the
        // answers 10, 260 or 261.
        EXPECT_EQ(now.m_strPath.size(), stored ? row.pathLength : std::string("/tmp/AutoSave.VOV").size());
    }
}
