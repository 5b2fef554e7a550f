#pragma once
// CArrangeSystemsDlg: Edit > Arrange Systems... on the screen. Two radio
// buttons, each with its number field: 1193 "Set fixed spacing between all
// systems" with 1195, 1194 "Set fixed number of systems per page" with
// 1186; the checked one enables its field. OK reads only the chosen
// field: out of its range (or not a number) the range message comes up and
// the dialog stays open. Controls are named by their dialog ids for tests.

#include "vovdoc/commands/arrange_systems.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;

class CArrangeSystemsDlg : public QDialog
{
public:
    // The fields open with `choice`'s values; OK writes the chosen one back.
    CArrangeSystemsDlg(ArrangeSystemsChoice& choice, QWidget* parent = nullptr);

    QRadioButton* FixedSpacing() const { return m_pFixedSpacing; }
    QRadioButton* SystemsPerPage() const { return m_pSystemsPerPage; }
    QLineEdit* Spacing() const { return m_pSpacing; }
    QLineEdit* Systems() const { return m_pSystems; }
    // After OK: kArrangeFixedSpacing or kArrangeSystemsPerPage; else 0.
    int Arrangement() const { return m_nArrangement; }

    void accept() override;

private:
    void enableFields();

    ArrangeSystemsChoice& m_Choice;
    int m_nArrangement = 0;
    QRadioButton* m_pFixedSpacing = nullptr;
    QRadioButton* m_pSystemsPerPage = nullptr;
    QLineEdit* m_pSpacing = nullptr;
    QLineEdit* m_pSystems = nullptr;
};
