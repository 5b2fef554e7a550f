#pragma once
// CNewDocDlg: "New Orvanta Document", what a new score is made from (title
// and composer, the system type, the five spacing fields, the page set up
// with Page Setup and the tempo set with Tempo), or in its part mode ("New
// Part Settings") what an inserted score part is made from. It only
// collects; the caller builds. Controls carry their dialog ids as object
// names.

#include "dialogs/new_doc/new_doc_model.h"
#include "dialogs/new_doc_dialog.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CNewDocDlg : public QDialog
{
public:
    // Starts from `record` (the stored settings and the caller's texts and
    // tempo), for a new score or, with `partMode`, a score part.
    CNewDocDlg(const NewScoreSettings& record, bool partMode, QWidget* parent = nullptr);
    ~CNewDocDlg() override;

    // What OK leaves.
    const NewScoreSettings& Record() const { return m_Model.Record(); }
    const CNewDocModel& Model() const { return m_Model; }

    QLineEdit& FieldEdit(int field) const { return *m_apFields[static_cast<std::size_t>(field)]; }
    QSpinBox& FieldSpin(int field) const { return *m_apSpins[static_cast<std::size_t>(field)]; }
    QLineEdit& TitleEdit() const { return *m_pTitle; }
    QLineEdit& ComposerEdit() const { return *m_pComposer; }
    QLineEdit& PartNameEdit() const { return *m_pPartName; }
    QComboBox& TypeCombo() const { return *m_pType; }
    QLabel& TypeLabel() const { return *m_pTypeLabel; }
    QPushButton& PageSetupButton() const { return *m_pPageSetup; }
    QPushButton& TempoButton() const { return *m_pTempo; }

    void accept() override;

private:
    void buildLayout();
    void showFields();
    // Reads the five fields into the model; false (after the range
    // message) when one is not an integer in its range.
    bool readFields();
    void onTypeChosen(int row);
    void onPageSetup();
    void onTempo();

    CNewDocModel m_Model;
    std::array<QLineEdit*, kNewDocFields> m_apFields{};
    std::array<QSpinBox*, kNewDocFields> m_apSpins{};
    QLineEdit* m_pTitle;
    QLineEdit* m_pComposer;
    QLineEdit* m_pPartName;
    QComboBox* m_pType;
    QLabel* m_pTypeLabel;
    QCheckBox* m_pAutoClefs;
    QCheckBox* m_pShowTitle;
    QCheckBox* m_pShowComposer;
    QCheckBox* m_pShowPartName;
    QPushButton* m_pPageSetup;
    QPushButton* m_pTempo;
    // Set while the dialog changes the type row itself.
    bool m_bFilling = false;
};

// The New Document dialog on the screen behind INewDocDialog.
class CQtNewDocDialog : public INewDocDialog
{
public:
    bool DoModalNew(NewScoreSettings& record) override;
    bool DoModalForPart(NewScoreSettings& record) override;
};
