// The drum commands of a score document through the real dialogs, driven
// as the user would without running them modally: Options > Automatic Drum
// Track... and Playback > Drum Set....

#include "app/app_settings.h"
#include "midi/app/drum_map_ctrl.h"
#include "midi/app/drum_set_dialog.h"
#include "midi/app/drum_track_dialog.h"
#include "score_document_fixture.h"
#include "support/drum_style_folders.h"
#include "support/recording_midi_link.h"
#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/emf_doc.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

constexpr int kAutomaticDrumTrack = 33174;
constexpr int kDrumSet = 32789;

// Inserts "Beat Four" from measure 3, then presses OK or Cancel.
class DrivenDrumTrackDialog : public IDrumTrackDialog
{
public:
    bool ok = true;
    bool DoModal(CDrumPatternList& patterns) override
    {
        CQtDrumTrackDialog dialog(patterns, nullptr);
        const QList<QTreeWidgetItem*> rows =
            dialog.StyleList()->findItems(QStringLiteral("Beat Four"), Qt::MatchExactly);
        if (rows.isEmpty())
            return false;
        dialog.StyleList()->setCurrentItem(rows.front());
        dialog.FromBox()->setValue(3);
        dialog.InsertButton()->click();
        if (!ok)
            return false;
        patterns = dialog.Patterns();
        return true;
    }
};

// Presses "&Default", then OK.
class DrivenDrumSetDialog : public IDrumSetDialog
{
public:
    bool DoModal(DrumSetKeys& keys) override
    {
        CQtDrumSetDialog dialog(keys, nullptr);
        dialog.DefaultButton()->click();
        dialog.OkButton()->click();
        if (dialog.result() != QDialog::Accepted)
            return false;
        keys = dialog.Keys();
        return true;
    }
};

std::vector<std::string> rangesOf(const CDrumPatternList& patterns)
{
    std::vector<std::string> out;
    for (const CDrumData& entry : patterns.Entries())
        out.push_back(entry.FormatRange());
    return out;
}

} // namespace

// OK rebuilds the MIDI image once and marks the document modified; the
// patterns are saved with the score and read back. Cancel changes nothing.
TEST(DrumCommands, AutomaticDrumTrackOkKeepsThePatternsCancelChangesNothing)
{
    DrumStyleFolders folders;
    ASSERT_TRUE(folders.Written());
    QTemporaryDir temporary;
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        RecordingMidiLink link;
        ScoreDocumentFixture fixture;
        DrivenDrumTrackDialog dialog;
        dialog.ok = ok;
        const std::vector<std::string> before = rangesOf(fixture.doc.GetModel().m_DrumTrack);
        IDrumTrackDialog* previous = SetDrumTrackDialog(&dialog);
        const int rebuilds = link.m_nRebuilds;
        EXPECT_TRUE(fixture.State(kAutomaticDrumTrack).IsEnabled());
        EXPECT_TRUE(fixture.Run(kAutomaticDrumTrack));
        SetDrumTrackDialog(previous);
        CEMFDoc& model = fixture.doc.GetModel();
        EXPECT_EQ(link.m_nRebuilds - rebuilds, ok ? 1 : 0);
        EXPECT_EQ(model.IsModified(), ok);
        const std::vector<std::string> expected =
            ok ? std::vector<std::string>{"  1 - 2  \t", "  3 - ...\tBeat Four"} : before;
        EXPECT_EQ(rangesOf(model.m_DrumTrack), expected);
        if (!ok)
            continue;
        const std::string path = temporary.filePath(QStringLiteral("drums.vov")).toStdString();
        ASSERT_TRUE(model.DoSave(path, true));
        CEMFDoc reloaded;
        ASSERT_TRUE(reloaded.OnOpenDocument(path));
        EXPECT_EQ(rangesOf(reloaded.m_DrumTrack), expected);
        EXPECT_TRUE(reloaded.m_DrumTrack.FindAt(2)->HasNotes());
    }
}

// "&Default" then OK stores the default set, exactly as listed, in the
// program's DrumSet block (setting 107).
TEST(DrumCommands, DrumSetDefaultThenOkStoresTheDefaultSet)
{
    RecordingMidiLink link;
    ScoreDocumentFixture fixture;
    const DrumSetBlock saved = g_DrumSetBlock;
    g_DrumSetBlock.m_abBytes.fill(35);
    DrivenDrumSetDialog dialog;
    IDrumSetDialog* previous = SetDrumSetDialog(&dialog);
    EXPECT_TRUE(fixture.State(kDrumSet).IsEnabled());
    EXPECT_TRUE(fixture.Run(kDrumSet));
    SetDrumSetDialog(previous);
    EXPECT_EQ(g_DrumSetBlock.m_abBytes,
              (DrumSetKeys{36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49,
                           51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81}));
    EXPECT_EQ(link.m_nRebuilds, 1);
    g_DrumSetBlock = saved;
}
