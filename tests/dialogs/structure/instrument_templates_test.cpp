// Instrument Templates offscreen: the add-new mode, a percussion template's
// red drum name without a transposition editor, a change of the name set
// and the instrument chooser that names the programs by it,
// OK and Cancel with an editor open, and Reset Default writing instemp.def
// even when the dialog is then cancelled.

#include "dialogs/instemp_file.h"
#include "dialogs/structure/instrument_templates_dlg.h"
#include "dialogs/templates/template_folders.h"
#include "midi/playback/midi_edit_combo.h"
#include "vovdoc/default_tables.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Builds a new table on each call, so a test can edit its own and still compare with unchanged
// defaults.
CInstrumentTable builtIn()
{
    CInstrumentTable table;
    LoadDefaultInstrumentTemplates(table);
    return table;
}

// Brings the dialog fully on screen before a test touches it, since the tests grab its pixels and
// check which parts are visible.
struct ShownDialog {
    ShownDialog(const InstrumentTemplateTable& table, int row, bool addNew)
        : dialog(table, row, addNew)
    {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::processEvents();
    }
    // The controls are named after their numeric ids. A wrong id or type gives a null pointer, not
    // an error.
    template <class T> T* child(const char* id)
    {
        return dialog.findChild<T*>(QString::fromLatin1(id));
    }
    CInstrumentTemplatesDlg dialog;
};

} // namespace

TEST(InstrumentTemplates, AddNewModeOpensOnANewPianoRow)
{
    const CInstrumentTable table = builtIn();
    ShownDialog shown(table, 0, true);
    CInstrumentTemplatesDlg& dialog = shown.dialog;
    // The new row is added to the dialog's own table, so the original still gives the old count,
    // which is also the index of the new last row.
    EXPECT_EQ(dialog.Table().GetCount(), table.GetCount() + 1);
    EXPECT_EQ(dialog.List().currentRow(), table.GetCount());
    // An ASSERT, because the next line uses the open editor, which has to be there without a click
    // in this mode.
    ASSERT_TRUE(dialog.Editing());
    EXPECT_EQ(dialog.OpenEditorWidget()->objectName(), QStringLiteral("1153"));
    EXPECT_EQ(shown.child<QLineEdit>("1153")->text(), QStringLiteral("Piano"));
    EXPECT_EQ(dialog.Table().GetAbbreviation(table.GetCount()), "Pia");
    for (int id = 1029; id <= 1034; ++id)
        EXPECT_FALSE(dialog.NavigationButton(id)->isEnabled()) << id;
}

TEST(InstrumentTemplates, PercussionRowOffersNoTransposition)
{
    CInstrumentTable table = builtIn();
    // Turns the second row into a percussion template. Its transposition column then refuses to
    // open, and its instrument column opens the drum chooser 1144 instead of 1137.
    table.m_aEntries[1].m_bTemplate = 1;
    ShownDialog shown(table, 1, false);
    CInstrumentTemplatesDlg& dialog = shown.dialog;
    EXPECT_FALSE(dialog.OpenEditor(3));
    ASSERT_TRUE(dialog.OpenEditor(2));
    EXPECT_EQ(dialog.OpenEditorWidget()->objectName(), QStringLiteral("1144"));
    // The red drum name: the row's instrument column holds pure red.
    dialog.reject();
    EXPECT_FALSE(dialog.Editing());
    // A selected row is painted in the highlight colours, so the selection and the current row are
    // cleared before the picture is taken.
    dialog.List().clearSelection();
    dialog.List().setCurrentRow(-1);
    const QRect row = dialog.List().visualItemRect(dialog.List().item(1));
    const QImage image = dialog.List().viewport()->grab(row).toImage();
    // Only pure red counts, as smoothed letter edges blend with the background. One such pixel
    // between x 187 and 311, the instrument column, is enough.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 187; x < std::min(312, image.width()); ++x)
            red += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
    EXPECT_GT(red, 0) << "the drum name is not red";
}

TEST(InstrumentTemplates, NameSetChangeIsKeptAtOk)
{
    ShownDialog shown(builtIn(), 0, false);
    auto* sets = shown.child<QComboBox>("1138");
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(sets->itemText(0), QStringLiteral("GM"));
    sets->setCurrentIndex(1);
    // setCurrentIndex doesn't send activated, which Qt keeps for a choice by the user, so the test
    // sends it itself.
    emit sets->activated(1);
    shown.dialog.accept();
    EXPECT_EQ(shown.dialog.result(), QDialog::Accepted);
    EXPECT_EQ(shown.dialog.Table().GetInstrumentNameSet(), 1);
}

// The instrument chooser is the MIDI side's instrument combo, and it names
// the programs by the set the table chose, as the choice of set changes.
TEST(InstrumentTemplates, TheInstrumentChooserNamesProgramsByTheChosenSet)
{
    ShownDialog shown(builtIn(), 0, false);
    CInstrumentTemplatesDlg& dialog = shown.dialog;
    auto* sets = shown.child<QComboBox>("1138");
    ASSERT_NE(sets, nullptr);
    struct Row {
        int set;
        const char* firstName;
    };
    // The last row goes back to set 0, to show that the names follow the choice and not just the
    // first change. Set 4 names the programs by number.
    const Row rows[] = {{0, "Grand Piano"}, {1, "Acou Piano 1"}, {4, "1"}, {0, "Grand Piano"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        sets->setCurrentIndex(r.set);
        emit sets->activated(r.set);
        // The editor is opened again for each set, after the change, and must list the 128
        // programs under that set's names.
        ASSERT_TRUE(dialog.OpenEditor(2));
        auto* chooser = dynamic_cast<CInstrumentCombo*>(dialog.OpenEditorWidget());
        ASSERT_NE(chooser, nullptr) << "the chooser is not the instrument combo";
        EXPECT_EQ(chooser->objectName(), QStringLiteral("1137"));
        EXPECT_TRUE(chooser->IsInPlace());
        EXPECT_EQ(chooser->font(), dialog.font());
        ASSERT_EQ(chooser->count(), 128);
        EXPECT_EQ(chooser->itemText(0).toStdString(), r.firstName);
        // Closes only the editor, so the next row can change the set in the same dialog.
        dialog.reject();
        ASSERT_FALSE(dialog.Editing());
    }
}

TEST(InstrumentTemplates, OkWithAnEditorOpenStoresTheCellFirst)
{
    ShownDialog shown(builtIn(), 2, false);
    CInstrumentTemplatesDlg& dialog = shown.dialog;
    ASSERT_TRUE(dialog.OpenEditor(0));
    shown.child<QLineEdit>("1153")->setText(QStringLiteral("Oboe d'amore"));
    // With an editor open, OK stores the cell and closes just the editor. The dialog stays until
    // an OK finds none open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Editing());
    EXPECT_EQ(dialog.Table().GetName(2), "Oboe d'amore");
    ASSERT_TRUE(dialog.OpenEditor(3));
    auto* transpose = shown.child<QComboBox>("1142");
    // The list runs downwards from +24 at index 0, so the index is 24 less the transposition: -2
    // is at 26.
    transpose->setCurrentIndex(24 - (-2));
    dialog.accept();
    // Read as a signed byte, in which 0xFE is -2.
    EXPECT_EQ(static_cast<std::int8_t>(dialog.Table().m_aEntries[2].m_nTransposition), -2);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // The final OK also hands back the chosen row, under the name just typed and not the built-in
    // one.
    EXPECT_TRUE(dialog.m_bRowSelected);
    EXPECT_EQ(dialog.m_strSelectedName, "Oboe d'amore");
}

TEST(InstrumentTemplates, CancelClosesOnlyTheEditor)
{
    const CInstrumentTable table = builtIn();
    ShownDialog shown(table, 0, false);
    CInstrumentTemplatesDlg& dialog = shown.dialog;
    ASSERT_TRUE(dialog.OpenEditor(1));
    shown.child<QLineEdit>("1153")->setText(QStringLiteral("Xx"));
    // The first Cancel throws away the text in the editor and leaves the abbreviation as it was;
    // the second one closes the dialog.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Editing());
    EXPECT_EQ(dialog.Table().GetAbbreviation(0), table.GetAbbreviation(0));
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(InstrumentTemplates, ResetDefaultWritesTheFileEvenAfterCancel)
{
    const TemplateFolders folders;
    // The file must be absent at the start, or finding it at the end would not prove that the
    // button wrote it.
    ASSERT_FALSE(std::filesystem::exists(folders.UserFile()));
    CInstrumentTable edited = builtIn();
    // A name that differs from the built-in one, so that the reset can be seen in the table and in
    // the file.
    edited.SetName(0, "Changed");
    ShownDialog shown(edited, 0, false);
    shown.child<QPushButton>("1027")->click();
    EXPECT_EQ(shown.dialog.Table().GetName(0), builtIn().GetName(0));
    shown.dialog.reject();
    EXPECT_TRUE(std::filesystem::exists(folders.UserFile()));
    // Read into a separate table, so the name checked comes from the file and not from the
    // dialog's memory.
    CInstrumentTable read;
    ASSERT_TRUE(ReadInstrumentTemplateFile(read));
    EXPECT_EQ(read.GetName(0), builtIn().GetName(0));
}
