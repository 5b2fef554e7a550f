#pragma once
// CInstrumentTemplatesDlg: "Instrument Templates", a copy of a score's
// instrument templates as a list of name, abbreviation, instrument (a drum
// key in red for a percussion template) and transposition with a colour
// swatch per row, edited in place. It adds templates, reloads the user's
// default table or the built-in one, can save the table for future files,
// and at OK tells which template is selected (the System Manager's "Add
// New Part..." opens it so, in add-new mode).

#include "dialogs/instrument_table.h"
#include "dialogs/structure/score_navigation_dlg.h"

#include <functional>

class CInstrumentCombo;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CInstrumentTemplatesDlg : public CScoreNavigationDlg
{
    Q_OBJECT
public:
    CInstrumentTemplatesDlg(const InstrumentTemplateTable& table, int initialRow, bool addNew,
                            QWidget* parent = nullptr);

    const CInstrumentTable& Table() const { return m_Table; }
    // After OK: whether a row was selected, and its template's name.
    bool m_bRowSelected = false;
    std::string m_strSelectedName;
    // "&Instrument Settings": the MIDI instrument settings of the score's
    // MIDI document (none: the button does nothing).
    std::function<void()> m_onInstrumentSettings;
    // Chooses a colour from the row's; false on Cancel.
    std::function<bool(QColor& colour)> m_chooseColour;

    QListWidget& List() const { return *m_pList; }
    // Opens the editor of a column (0 name, 1 abbreviation, 2 instrument,
    // 3 transposition) on the selected row; false when none opens.
    bool OpenEditor(int column);
    bool Editing() const { return m_pOpenEditor != nullptr; }
    QWidget* OpenEditorWidget() const { return m_pOpenEditor; }
    // The colour of a row as the dialog holds it until OK.
    QColor RowColour(int row) const;
    void ChooseColourOf(int row);
    // The column of the list under a point of it (dialog units 85, 125,
    // 203 bound Name, Abbr and Instrument).
    int ColumnAt(int x) const;

    void accept() override;
    void reject() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect) override;
    void EndCellEdit(QListWidget& list, QWidget& editor, int column, int row) override;
    bool BeforeNavigate() override;

private:
    void fillList(int select);
    void fillProgramNames();
    void commit();
    void closeEditor();
    void add();
    void reload(bool builtIn);
    bool isPercussion(int row) const;

    CInstrumentTable m_Table;
    QListWidget* m_pList;
    QWidget* m_pSwatches;
    QLineEdit* m_pNameEdit;
    // The MIDI side's instrument combo, named by the table's name set.
    CInstrumentCombo* m_pProgramEdit;
    QComboBox* m_pDrumEdit;
    QComboBox* m_pTransposeEdit;
    QComboBox* m_pNameSet;
    QPushButton* m_pAdd;
    QCheckBox* m_pSaveDefault;
    QWidget* m_pOpenEditor = nullptr;
    int m_nEditColumn = -1;
    int m_nEditRow = -1;
};
