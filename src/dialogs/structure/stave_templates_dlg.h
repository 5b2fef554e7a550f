#pragma once
// CStaveTemplatesDlg: "Stave Templates", the score's staff types as a list
// of number, height, lines and line distance, edited in place; "&Add"
// appends a type while fewer than 16 exist. It has no navigation.

#include "dialogs/structure/score_navigation_dlg.h"
#include "store/score_tree.h"

class CColumnListBox;
class QLineEdit;

class CStaveTemplatesDlg : public CScoreNavigationDlg
{
    Q_OBJECT
public:
    explicit CStaveTemplatesDlg(const StaffTypeTable& types, QWidget* parent = nullptr);

    const StaffTypeTable& Types() const { return m_Types; }
    CColumnListBox& List() const { return *m_pList; }
    QLineEdit& Editor() const { return *m_pEditor; }
    // Opens the editor of the cell under a point of the list, as a double
    // click does; false when that cell is not edited.
    bool EditCellAt(QPoint listPoint);
    bool Editing() const;

    void accept() override;

protected:
    QString GetRowText(int row) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Stores the editor's value; false when it is not a number (the editor
    // then stays open).
    bool commit();
    void fillList();

    StaffTypeTable m_Types;
    CColumnListBox* m_pList;
    QLineEdit* m_pEditor;
    QPushButton* m_pAdd;
};
