/*
 * Runs the structure dialogs modally for callers that know just plain data and documents. Each
 * method builds its dialog from the caller's values and runs it; where results are copied back,
 * this happens only after the accepting result, so Cancel leaves the caller's data as it was. The
 * parent comes from the m_parent callback if set, otherwise from the active window. Two of the
 * methods also keep the document's views dimmed for as long as they run.
 */
#include "dialogs/structure/qt_structure_dialogs.h"

#include "dialogs/page_setup/page_setup_dlg.h"
#include "dialogs/structure/instrument_templates_dlg.h"
#include "dialogs/structure/staff_groups_dlg.h"
#include "dialogs/structure/stave_templates_dlg.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "dialogs/structure/system_manager_dlg.h"
#include "view/ui/ov_color_dlg.h"

#include <QApplication>

#include <algorithm>

namespace
{

// The views stay dimmed while a dialog on their document is open.
class CDimmedViews
{
public:
    // A null document or an unset hook makes this do nothing.
    explicit CDimmedViews(CEMFDoc* doc) : m_pDoc(doc)
    {
        if (m_pDoc != nullptr && StructureHooks().dimViews)
            StructureHooks().dimViews(*m_pDoc, true);
    }
    // Runs on every way out of the scope, so an early return after Cancel brings the views back as
    // well.
    ~CDimmedViews()
    {
        if (m_pDoc != nullptr && StructureHooks().dimViews)
            StructureHooks().dimViews(*m_pDoc, false);
    }
    // A copy would undim the views a second time, possibly while the dialog is still open.
    CDimmedViews(const CDimmedViews&) = delete;
    CDimmedViews& operator=(const CDimmedViews&) = delete;

private:
    CEMFDoc* m_pDoc;
};

} // namespace

// Hands the choice to the dialog, and on OK fills it again together with the paper values derived
// from the new format.
bool CQtStructureDialogs::PageSetup(PageSetupChoice& choice)
{
    CPageSetupDlg dialog(true, m_parent ? m_parent() : QApplication::activeWindow());
    dialog.SetReference(choice.m_Format);
    dialog.SetScope(choice.m_nScope);
    dialog.SetIndentChoice(choice.m_nIndentChoice);
    dialog.SetPrintInBlack(choice.m_bViewCheck);
    dialog.SetDocument(choice.m_pDoc);
    dialog.m_showPage = StructureHooks().showCurrentSystem;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.m_Format = dialog.Result();
    choice.m_nScope = dialog.Scope();
    choice.m_nIndentChoice = dialog.IndentChoice();
    choice.m_bViewCheck = dialog.PrintInBlack();
    // New documents take the paper in 1/300 inch.
    constexpr int kPaperUnitsPerInch = 300;
    // At least 1, so that the divisions below cannot divide by zero.
    const int resolution = std::max(choice.m_Format.Resolution(), 1);
    choice.m_nPaperKind = dialog.Model().PaperType();
    choice.m_nOrientation = dialog.Model().Orientation();
    // Multiplied before dividing to keep precision: a width of 5100 at a resolution of 600 gives
    // 5100 * 300 / 600 = 2550.
    choice.m_nPaperWidth = choice.m_Format.Width() * kPaperUnitsPerInch / resolution;
    choice.m_nPaperHeight = choice.m_Format.Height() * kPaperUnitsPerInch / resolution;
    return true;
}

bool CQtStructureDialogs::InstrumentTemplates(CEMFDoc& doc, InstrumentTemplateTable& table,
                                              int templateIndex)
{
    // Declared before the dialog and so destroyed after it: the views stay dimmed until the dialog
    // is gone.
    const CDimmedViews dimmed(&doc);
    CInstrumentTemplatesDlg dialog(table, templateIndex, false,
                                   m_parent ? m_parent() : QApplication::activeWindow());
    dialog.SetDocument(&doc);
    // The constructor updated these buttons before the document was set, so they are updated
    // again.
    dialog.UpdateNavigationButtons();
    // The dialog is captured by reference, which holds because the dialog itself owns this
    // callback. Colours are packed with red in the lowest byte, and a cancelled chooser leaves
    // `colour` unchanged.
    dialog.m_chooseColour = [&dialog](QColor& colour) {
        COVColorDlg chooser(static_cast<COLORREF>(colour.red() | (colour.green() << 8) |
                                                  (colour.blue() << 16)),
                            &dialog);
        const std::optional<COLORREF> chosen = chooser.DoModal();
        if (!chosen)
            return false;
        colour = QColor(static_cast<int>(*chosen & 0xFF), static_cast<int>((*chosen >> 8) & 0xFF),
                        static_cast<int>((*chosen >> 16) & 0xFF));
        return true;
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The edited copy replaces the caller's table as a whole.
    table = dialog.Table();
    return true;
}

int CQtStructureDialogs::SystemManager(CEMFDoc& doc, int mode, SystemManagerChoice& choice)
{
    const CDimmedViews dimmed(&doc);
    CSystemManagerDlg dialog(doc, mode != 0, m_parent ? m_parent() : QApplication::activeWindow());
    const int result = dialog.exec();
    // The choice is filled for this result alone; any other result is returned with `choice`
    // untouched.
    if (result == kSystemManagerApplyToNew)
        choice = dialog.m_Choice;
    return result;
}

bool CQtStructureDialogs::StaveTemplates(StaffTypeTable& types)
{
    CStaveTemplatesDlg dialog(types, m_parent ? m_parent() : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    types = dialog.Types();
    return true;
}

// Nothing is copied back here, so a change to the table has to come from the dialog itself.
bool CQtStructureDialogs::StaffGroups(SystemStaffTable& table, const std::vector<std::string>& partNames)
{
    CStaffGroupsDlg dialog(table, partNames, m_parent ? m_parent() : QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}
