#pragma once
// CSystemManagerDlg: "System Manager", every part of the score as a row,
// with a check box per shown row for whether the part has a staff in the
// current system, the voices of the selected part, the four apply options,
// "Controlling &System" and "A&pply To"; cells edited in place; Apply, OK,
// Apply to New and Cancel (CSystemManagerModel does the work).

#include "dialogs/structure/score_navigation_dlg.h"
#include "dialogs/structure/system_manager_model.h"

#include <functional>

class CColumnListBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CSystemManagerDlg : public CScoreNavigationDlg
{
    Q_OBJECT
public:
    static constexpr int kVisibilityBoxes = 8;

    CSystemManagerDlg(CEMFDoc& doc, bool superSystem, QWidget* parent = nullptr);

    CSystemManagerModel& Model() { return m_Model; }
    CColumnListBox& List() const { return *m_pList; }
    QCheckBox& VisibilityBox(int k) const { return *m_apVisibility[static_cast<std::size_t>(k)]; }
    QCheckBox& VoiceBox(int v) const { return *m_apVoices[static_cast<std::size_t>(v)]; }
    QCheckBox& OptionBox(int n) const { return *m_apOptions[static_cast<std::size_t>(n)]; }
    QComboBox& ModeChoice() const { return *m_pMode; }
    QComboBox& ScopeChoice() const { return *m_pScope; }
    QPushButton& ApplyButton() const { return *m_pApply; }
    QPushButton& OkButton() const { return *m_pOk; }
    QPushButton& ApplyToNewButton() const { return *m_pApplyToNew; }
    // The row under the top visibility box.
    int TopRow() const { return m_nTopRow; }

    // Opens the editor of cell `cell` of `row` as a press on it does; false
    // when that cell is not edited now.
    bool EditCell(int row, int cell);
    bool Editing() const { return m_pOpenEditor != nullptr; }
    QWidget* OpenEditorWidget() const { return m_pOpenEditor; }
    // "Add New Part...": the Instrument Templates dialog in add-new mode on
    // the working templates; true with a template chosen. Tests replace it.
    std::function<bool(InstrumentTemplateTable& table, std::string& name)> m_addNewPart;

    // The dialog's result: QDialog::Accepted, Rejected or
    // kSystemManagerApplyToNew.
    SystemManagerChoice m_Choice;
    // Apply (no question), OK (with it), Apply to New.
    bool ApplyChanges(bool askForNew, int& result);
    void OnApply();
    void OnOk();
    void OnApplyToNew();
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    QString GetRowText(int row) override;
    void BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect) override;
    void EndCellEdit(QListWidget& list, QWidget& editor, int column, int row) override;
    bool BeforeNavigate() override;
    void AfterNavigate() override;
    void ApplyPendingChanges() override;

private:
    void fillRows();
    void applyMode();
    void syncVisibilityBoxes();
    void syncVoiceBoxes();
    void updateOptionBoxes();
    void updateButtons();
    void readOptions();
    // Commits an open editor into the model; false when its value is
    // refused (the editor stays open).
    bool commit();
    void closeEditor();
    void addNewPart();

    CSystemManagerModel m_Model;
    CColumnListBox* m_pList;
    std::array<QCheckBox*, kVisibilityBoxes> m_apVisibility{};
    std::array<QCheckBox*, kVoicesPerPart> m_apVoices{};
    std::array<QCheckBox*, 4> m_apOptions{};
    QComboBox* m_pMode;
    QComboBox* m_pScope;
    QComboBox* m_pNameEdit;
    QLineEdit* m_pAbbreviationEdit;
    QLineEdit* m_pNumberEdit;
    QComboBox* m_pVoiceEdit;
    QPushButton* m_pApply;
    QPushButton* m_pOk;
    QPushButton* m_pApplyToNew;
    QWidget* m_pOpenEditor = nullptr;
    int m_nEditRow = -1;
    int m_nEditCell = -1;
    int m_nTopRow = 0;
};
