// The New Document dialog: a fresh installation's "Solo / Part" of eight
// one-staff systems, a field out of range refused with its range, systems
// that do not fit the page refused with the page message, the part mode's
// two types and fixed title, and OK leaving the choices in the stored
// settings for the next new score.

#include "dialogs/new_doc/new_doc_dlg.h"
#include "dialogs/new_doc_dialog.h"
#include "platform/vov_document_block.h"
#include "support/scripted_message_box.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Every case starts from a fresh installation's settings and leaves them so.
class NewDocDlg : public ::testing::Test
{
protected:
    // g_VovDocBlock is one global for the whole program and OK in score mode writes into it, so it
    // is reset on entry, and again in the destructor for whatever test runs next.
    NewDocDlg() { g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}}; }
    ~NewDocDlg() override { g_VovDocBlock = VovDocumentBlock{{kBuiltInVovDocument}}; }

    // Types `value` into field `field`.
    static void type(CNewDocDlg& dialog, int field, int value)
    {
        // setText replaces the whole text at once and raises neither textEdited nor
        // editingFinished, so a value out of range stays in the field until the dialog checks it
        // on OK or on a change of type.
        dialog.FieldEdit(field).setText(QString::number(value));
    }

    // Being a member, the box exists before a test body builds its dialog, so a message raised at
    // any point of the case is recorded here.
    ScriptedMessageBox m_Box;
};

} // namespace

TEST_F(NewDocDlg, AFreshInstallationStartsWithSoloPart)
{
    // The second argument picks the mode: false for a new score, true for the settings of a part.
    CNewDocDlg dialog(StoredNewDocumentRecord(), false);
    EXPECT_EQ(dialog.windowTitle(), "New Orvanta Document");
    EXPECT_EQ(dialog.TypeCombo().count(), kNewDocSystemTypes);
    EXPECT_EQ(dialog.TypeCombo().currentText(), "Solo / Part");
    EXPECT_EQ(dialog.FieldEdit(kFieldSystems).text(), "8");
    EXPECT_EQ(dialog.FieldEdit(kFieldStavesPerSystem).text(), "1");
    // The type chosen here fixes the number of systems, so the field shows 8 but is closed.
    // Choosing kEditableSystemType opens it.
    EXPECT_FALSE(dialog.FieldEdit(kFieldSystems).isEnabled());
    EXPECT_EQ(dialog.TitleEdit().text(), "Untitled");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The record carries what the fields showed, and its staff table has an entry for each staff
    // of one system: 1 here, 3 in the three-staff case below.
    EXPECT_EQ(dialog.Record().m_nSystems, 8);
    EXPECT_EQ(dialog.Record().m_StaffTable.m_nCount, 1);
    EXPECT_TRUE(m_Box.Calls().empty());
}

TEST_F(NewDocDlg, FieldsOutOfRangeAreRefusedWithTheirRange)
{
    // The typed value is text rather than a number so that a row can hold something that is not an
    // integer. The limits are text because they go straight into the expected message.
    struct Case {
        int field;
        QString typed;
        const char* min;
        const char* max;
    };
    // Three rows sit one past the upper limit (33 for 32, 37 for 36, 301 for 300), one lies below
    // the lower limit (20 for 30), and "x" shows that text which is no number gets the same
    // message.
    const Case cases[] = {
        {kFieldStaffSpacing, "20", "30", "300"},   {kFieldSystems, "33", "1", "32"},
        {kFieldStavesPerSystem, "37", "1", "36"}, {kFieldSystemSpacing, "x", "50", "500"},
        {kFieldLineSpacing, "301", "30", "300"},
    };
    for (const Case& c : cases) {
        // A box of its own for each row keeps the count at 1; the fixture's box would add up the
        // messages of all five rows.
        ScriptedMessageBox box;
        CNewDocDlg dialog(StoredNewDocumentRecord(), false);
        // The type comes first, since choosing one can overwrite the fields and decides whether
        // the number of systems may be edited.
        dialog.TypeCombo().setCurrentIndex(kEditableSystemType);
        dialog.FieldEdit(c.field).setText(c.typed);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.typed.toStdString();
        // ASSERT rather than EXPECT, because the next check reads element 0.
        ASSERT_EQ(box.Calls().size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(box.Calls()[0].Text(), std::string("Please enter an integer between ") + c.min +
                                             " and " + c.max + ".");
    }
}

TEST_F(NewDocDlg, SystemsThatDoNotFitThePageAreRefused)
{
    CNewDocDlg dialog(StoredNewDocumentRecord(), false);
    dialog.TypeCombo().setCurrentIndex(kEditableSystemType);
    EXPECT_TRUE(dialog.FieldEdit(kFieldSystems).isEnabled());
    // Each number is allowed by itself: 2 of at most 36 staves, 32 of at most 32 systems, spacing
    // 300 of at most 300. The range checks therefore pass and the refusal comes from their
    // combination, 64 staves on one page.
    type(dialog, kFieldStavesPerSystem, 2);
    type(dialog, kFieldSystems, 32);
    type(dialog, kFieldStaffSpacing, 300);
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    // The page message is recognised by its text number, which also tells it apart from the range
    // message.
    EXPECT_EQ(m_Box.Calls()[0].textId, 38);
    EXPECT_EQ(m_Box.Calls()[0].icon, platform::MsgIcon::Warning);
}

TEST_F(NewDocDlg, PartModeOffersTwoTypesAndKeepsTheTitle)
{
    NewScoreSettings record = StoredNewDocumentRecord();
    // The title comes in with the record. Part mode shows it in a closed field, so the user sees
    // it but cannot change it.
    record.m_strTitle = "Sonata";
    CNewDocDlg dialog(record, true);
    EXPECT_EQ(dialog.windowTitle(), "New Part Settings");
    EXPECT_EQ(dialog.TypeLabel().text(), "&System Type in Part");
    ASSERT_EQ(dialog.TypeCombo().count(), 2);
    EXPECT_EQ(dialog.TypeCombo().itemText(0), "Solo / Part");
    EXPECT_EQ(dialog.TypeCombo().itemText(1), "Piano");
    EXPECT_FALSE(dialog.TitleEdit().isEnabled());
    EXPECT_FALSE(dialog.ComposerEdit().isEnabled());
    EXPECT_FALSE(dialog.TempoButton().isEnabled());
    EXPECT_EQ(dialog.TitleEdit().text(), "Sonata");
    // A copy of the whole block, taken before OK, so that a write to any byte of it would show in
    // the comparison.
    const std::array<std::uint8_t, kVovDocumentBlockSize> before = g_VovDocBlock.m_abBytes;
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_VovDocBlock.m_abBytes, before) << "a part leaves the stored settings alone";
}

TEST_F(NewDocDlg, OkStoresTheChoicesForTheNextScore)
{
    CNewDocDlg dialog(StoredNewDocumentRecord(), false);
    // This must precede the typing: a later change of type could replace the typed values with
    // those of a template.
    dialog.TypeCombo().setCurrentIndex(kEditableSystemType);
    type(dialog, kFieldStavesPerSystem, 3);
    type(dialog, kFieldSystems, 2);
    type(dialog, kFieldStaffSpacing, 180);
    type(dialog, kFieldSystemSpacing, 260);
    type(dialog, kFieldLineSpacing, 90);
    dialog.TitleEdit().setText(QStringLiteral("Trio"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    // The offsets count bytes: type, staves and systems take one byte each at 9 to 11, then the
    // three spacings take two bytes each from 12. Moving a field here would make settings already
    // stored read wrongly.
    EXPECT_EQ(g_VovDocBlock.Byte(9), kEditableSystemType);
    EXPECT_EQ(g_VovDocBlock.Byte(10), 3);
    EXPECT_EQ(g_VovDocBlock.Byte(11), 2);
    EXPECT_EQ(g_VovDocBlock.Word(12), 180);
    EXPECT_EQ(g_VovDocBlock.Word(14), 260);
    EXPECT_EQ(g_VovDocBlock.Word(16), 90);
    EXPECT_EQ(g_VovDocBlock.Byte(18), 1) << "Letter";
    // The page size was not typed. 2550 by 3300 is 8.5 by 11 inches at 300 units to the inch.
    EXPECT_EQ(g_VovDocBlock.Word(24), 2550);
    EXPECT_EQ(g_VovDocBlock.Word(26), 3300);
    EXPECT_EQ(g_VovDocBlock.Word(28), 400) << "the template's top margin";
    EXPECT_EQ(g_VovDocBlock.Word(32), 150);
    const NewScoreSettings& r = dialog.Record();
    EXPECT_EQ(r.m_strTitle, "Trio");
    ASSERT_EQ(r.m_StaffTable.m_nCount, 3);
    // The gap below a staff is the staff spacing, 180, except under the last staff of the system,
    // where the next system follows and the system spacing, 260, applies.
    EXPECT_EQ(r.m_StaffTable.m_aEntries[0].m_nGapBelow, 180);
    EXPECT_EQ(r.m_StaffTable.m_aEntries[2].m_nGapBelow, 260);
    EXPECT_EQ(r.m_StaffTable.m_aEntries[2].m_bPart, 2);
    EXPECT_EQ(r.m_StaffTable.m_aEntries[2].m_abVoiceTemplates[3], 2);

    // The next dialog starts from what was stored.
    CNewDocDlg next(StoredNewDocumentRecord(), false);
    EXPECT_EQ(next.TypeCombo().currentIndex(), kEditableSystemType);
    EXPECT_EQ(next.FieldEdit(kFieldStavesPerSystem).text(), "3");
}

TEST_F(NewDocDlg, ATypeWithATemplateTakesItsSettings)
{
    CNewDocDlg dialog(StoredNewDocumentRecord(), false);
    dialog.TypeCombo().setCurrentIndex(kEditableSystemType);
    type(dialog, kFieldSystems, 3);
    dialog.TypeCombo().setCurrentIndex(0);
    // The typed 3 is gone: going back to type 0 puts its own 8 systems in and closes the field
    // again.
    EXPECT_EQ(dialog.FieldEdit(kFieldSystems).text(), "8");
    EXPECT_FALSE(dialog.FieldSpin(kFieldSystems).isEnabled());
    // A field out of range keeps the type until it is mended.
    dialog.TypeCombo().setCurrentIndex(kEditableSystemType);
    type(dialog, kFieldSystems, 0);
    // 0 is below the minimum of 1, so the change is refused and the combo returns to the type it
    // had. The count of 1 below also shows that putting the index back raises no second message,
    // and that the earlier valid changes raised none.
    dialog.TypeCombo().setCurrentIndex(0);
    EXPECT_EQ(dialog.TypeCombo().currentIndex(), kEditableSystemType);
    EXPECT_EQ(m_Box.Calls().size(), 1u);
}
