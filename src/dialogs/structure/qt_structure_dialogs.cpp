#include "dialogs/structure/qt_structure_dialogs.h"

#include "dialogs/structure/instrument_templates_dlg.h"
#include "dialogs/structure/stave_templates_dlg.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "dialogs/structure/system_manager_dlg.h"
#include "view/ui/ov_color_dlg.h"

#include <QApplication>

namespace
{

// The views stay dimmed while a dialog on their document is open.
class CDimmedViews
{
public:
    explicit CDimmedViews(CEMFDoc* doc) : m_pDoc(doc)
    {
        if (m_pDoc != nullptr && StructureHooks().dimViews)
            StructureHooks().dimViews(*m_pDoc, true);
    }
    ~CDimmedViews()
    {
        if (m_pDoc != nullptr && StructureHooks().dimViews)
            StructureHooks().dimViews(*m_pDoc, false);
    }
    CDimmedViews(const CDimmedViews&) = delete;
    CDimmedViews& operator=(const CDimmedViews&) = delete;

private:
    CEMFDoc* m_pDoc;
};

} // namespace

bool CQtStructureDialogs::PageSetup(PageSetupChoice& /*choice*/)
{
    return false;
}

bool CQtStructureDialogs::InstrumentTemplates(CEMFDoc& doc, InstrumentTemplateTable& table,
                                              int templateIndex)
{
    const CDimmedViews dimmed(&doc);
    CInstrumentTemplatesDlg dialog(table, templateIndex, false,
                                   m_parent ? m_parent() : QApplication::activeWindow());
    dialog.SetDocument(&doc);
    dialog.UpdateNavigationButtons();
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
    table = dialog.Table();
    return true;
}

int CQtStructureDialogs::SystemManager(CEMFDoc& doc, int mode, SystemManagerChoice& choice)
{
    const CDimmedViews dimmed(&doc);
    CSystemManagerDlg dialog(doc, mode != 0, m_parent ? m_parent() : QApplication::activeWindow());
    const int result = dialog.exec();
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
