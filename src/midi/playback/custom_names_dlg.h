#pragma once
// Dialog 255 "Custom Instrument Names": the user's 128 instrument names and
// 128 drum names, on two tabs, edited in place over the list. OK copies the
// working names into the custom name sets.

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

class CCustomNamesDlg : public QDialog
{
public:
    static constexpr int kDialogId = 255;

    explicit CCustomNamesDlg(QWidget* parent);

    // Places the edit field over the selected line; false without one.
    bool BeginEdit();
    bool IsEditing() const;
    // The working name of line `index` of tab `tab` (0 instruments, 1 drums),
    // in Windows-1252.
    const std::string& WorkingName(int tab, int index) const;

    QTabBar* Tabs() const { return m_pTabs; }
    QListWidget* List() const { return m_pList; }
    QLineEdit* Editor() const { return m_pEditor; }
    QComboBox* SetCombo() const { return m_pSets; }
    QPushButton* EditButton() const { return m_pEditButton; }
    QPushButton* ClearButton() const { return m_pClear; }
    QPushButton* ClearAllButton() const { return m_pClearAll; }
    QPushButton* TakeButton() const { return m_pTake; }

    void accept() override;
    void reject() override;

private:
    using Names = std::array<std::string, 128>;
    Names& tabNames();
    void fillTab();
    void refreshLine(int index);
    void storeEdit();
    void endEdit();
    void updateButtons();
    void onTake();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::array<Names, 2> m_aNames;
    int m_nEditing = -1;

    QTabBar* m_pTabs;
    QListWidget* m_pList;
    QLineEdit* m_pEditor;
    QComboBox* m_pSets;
    QPushButton* m_pEditButton;
    QPushButton* m_pClear;
    QPushButton* m_pClearAll;
    QPushButton* m_pTake;
};
