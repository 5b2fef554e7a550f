#pragma once
// The structure dialogs on the screen: Page Setup, Instrument Templates,
// the System Manager, Stave Templates and the bracketing dialog behind
// IStructureDialogs.

#include "dialogs/structure_dialogs.h"

#include <functional>

class QWidget;

class CQtStructureDialogs : public IStructureDialogs
{
public:
    bool PageSetup(PageSetupChoice& choice) override;
    bool InstrumentTemplates(CEMFDoc& doc, InstrumentTemplateTable& table,
                             int templateIndex) override;
    int SystemManager(CEMFDoc& doc, int mode, SystemManagerChoice& choice) override;
    bool StaveTemplates(StaffTypeTable& types) override;
    bool StaffGroups(SystemStaffTable& table, const std::vector<std::string>& partNames) override;

    // The window the dialogs come up over (none: the active window).
    std::function<QWidget*()> m_parent;
};
