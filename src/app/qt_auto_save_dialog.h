#pragma once
// The Auto Save Options dialog on the screen: the save rule's four
// choices, the minutes and actions (each field enabled by the rule that
// uses it) and the name of the backup file, folded away below the buttons
// until a double click on the dialog's background shows it.

#include "dialogs/auto_save_dlg.h"

class CQtAutoSaveDialog : public IAutoSaveDialog
{
public:
    bool DoModal(AutoSaveOptions& options) override;
};
