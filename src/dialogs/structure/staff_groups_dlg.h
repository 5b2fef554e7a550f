#pragma once
// The bracketing dialog (Edit > Bracketing > Options, Ctrl+B): the brace,
// grand-staff and barline groups of a master staff table, staff by staff.
// The list shows each staff with its part number, its instrument and its
// groups drawn as they join (grand staff green, brace yellow, barline white
// at the right); the buttons set or clear a group over the selected staves.
// With "Repair groups" checked the codes are repaired after every change;
// with "Barlines follow groups" the barline groups are derived from the
// brackets. OK is refused while a staff's groups are at fault: that staff
// is selected and message 118 says which; Retry goes back to the list,
// Cancel leaves the dialog with Cancel.

#include "dialogs/bracket_dlg.h"
#include "store/score_tree.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QPushButton;

class CStaffGroupsDlg : public QDialog
{
public:
    // Edits `table` in place (the caller gives a copy and keeps it on OK);
    // `partNames` holds the instrument name of each entry.
    CStaffGroupsDlg(SystemStaffTable& table, std::vector<std::string> partNames,
                    QWidget* parent = nullptr);

    // The list's selection, by entry.
    void Select(const std::vector<int>& entries);
    QListWidget& List() const { return *m_pList; }
    // The buttons by their command ids (1024..1030), the check boxes by
    // theirs (1040, 1041).
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;

    void accept() override;

private:
    // One button's change over the selection, then what the check boxes
    // ask for after every change.
    void change(int type, bool set, bool selectedOnly);
    void afterChange(int type);
    void refresh();
    void updateButtons();
    std::vector<int> selection() const;

    SystemStaffTable& m_Table;
    std::vector<std::string> m_aPartNames;
    CBracketDlg m_Groups;
    QListWidget* m_pList;
    QCheckBox* m_pRepair;
    QCheckBox* m_pBarlinesFollow;
    std::vector<std::pair<int, QPushButton*>> m_aButtons;
};
