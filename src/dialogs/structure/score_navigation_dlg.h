#pragma once
// CScoreNavigationDlg: the base of the dialogs that stay open while the
// user walks through the score (Instrument Templates, the System Manager):
// six buttons move cursor 0 by score part, page and system, each step first
// asking the derived dialog, which may apply or discard its changes. It
// also places in-place cell editors over rows of a list.

#include <QDialog>
#include <QPushButton>
#include <array>
#include <vector>

class CEMFDoc;
class QListWidget;

class CScoreNavigationDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CScoreNavigationDlg(QWidget* parent = nullptr);

    // The document whose score the steps move (none: all buttons off).
    void SetDocument(CEMFDoc* doc) { m_pDoc = doc; }
    CEMFDoc* Document() const { return m_pDoc; }
    bool m_bPending = false;

    // The six buttons, in the order of their ids 1029..1034.
    QPushButton* NavigationButton(int id) const;
    // Enables the buttons from cursor 0's position.
    void UpdateNavigationButtons();
    // Takes a step as its button does.
    void Navigate(int id);

    // The cell of `list`'s selected row an editor covers, in this dialog's
    // coordinates: cell i reaches from the previous stop (dialog units,
    // through this dialog's font) to stop i, the last to the row's right
    // edge; made 2 pixels taller at top and bottom, 1 narrower at the right
    // and moved 2 to the left. With `mouse` the cell under that point of
    // the list is taken and remembered as the one being edited; its column.
    int CellRectAt(QListWidget& list, const std::vector<int>& stops, int column, QRect& rect,
                   const QPoint* mouse = nullptr);
    int EditedColumn() const { return m_nEditColumn; }
    int EditedRow() const { return m_nEditRow; }

protected:
    // Show `editor` over `rect`: its text selected, the focus, the list
    // disabled without a selection.
    virtual void BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect);
    // Close `editor` and rewrite the row from GetRowText.
    virtual void EndCellEdit(QListWidget& list, QWidget& editor, int column, int row);
    virtual QString GetRowText(int row);
    virtual bool BeforeNavigate();
    // The pending-changes question over the Application flags.
    virtual bool ConfirmPendingChanges();
    virtual void AfterNavigate();
    virtual void ApplyPendingChanges();

    // The box of buttons for a derived dialog's layout.
    QWidget* NavigationBox() const { return m_pNavigationBox; }

private:
    CEMFDoc* m_pDoc = nullptr;
    QWidget* m_pNavigationBox;
    std::array<QPushButton*, 6> m_apButtons{};
    int m_nEditColumn = -1;
    int m_nEditRow = -1;
};
