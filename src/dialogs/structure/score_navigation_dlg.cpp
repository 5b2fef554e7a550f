/*
 * Gives derived dialogs the navigation buttons and the in-place cell editor. A click runs
 * Navigate, which lets the derived dialog veto, moves the cursor, has the view follow and then
 * calls AfterNavigate. Cell editing goes from CellRectAt, which finds the cell, through
 * BeginCellEdit to EndCellEdit, with the edited row and column kept in between. The application
 * supplies the message box and the view update through one shared set of hooks, which may be
 * empty.
 */
#include "dialogs/structure/score_navigation_dlg.h"

#include "app/app_flags.h"
#include "dialogs/structure/column_list_box.h"
#include "dialogs/structure/score_navigation.h"
#include "dialogs/structure/structure_dialog_hooks.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>

namespace
{

// Indexed by id - kNavPrevPart, so the order must match the enum and NavigationEnabled's array.
constexpr std::array<const char*, kNavigationSteps> kButtonTexts{
    "<< Prev Pa&rt", "<< Prev Pag&e", "<< Prev S&ystem",
    "Next &System >>", "Next Pa&ge >>", "Next &Part >>"};

} // namespace

// One shared instance, created on first use; callers install or replace callbacks through the
// reference.
StructureDialogHooks& StructureHooks()
{
    static StructureDialogHooks hooks;
    return hooks;
}

CScoreNavigationDlg::CScoreNavigationDlg(QWidget* parent)
    : QDialog(parent), m_pNavigationBox(new QWidget(this))
{
    auto* grid = new QGridLayout(m_pNavigationBox);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int n = 0; n < kNavigationSteps; ++n) {
        // Relies on the six ids being consecutive: n = 4 gives id 1033 in the second row, middle
        // column.
        const int id = kNavPrevPart + n;
        auto* button = new QPushButton(QString::fromLatin1(kButtonTexts[static_cast<std::size_t>(n)]),
                                       m_pNavigationBox);
        button->setObjectName(QString::number(id));
        // Keeps Enter in the dialog from pressing a navigation button.
        button->setAutoDefault(false);
        grid->addWidget(button, n < 3 ? 0 : 1, n % 3);
        connect(button, &QPushButton::clicked, this, [this, id] { Navigate(id); });
        m_apButtons[static_cast<std::size_t>(n)] = button;
    }
}

QPushButton* CScoreNavigationDlg::NavigationButton(int id) const
{
    const int n = id - kNavPrevPart;
    return n >= 0 && n < kNavigationSteps ? m_apButtons[static_cast<std::size_t>(n)] : nullptr;
}

void CScoreNavigationDlg::UpdateNavigationButtons()
{
    const auto enabled = NavigationEnabled(m_pDoc != nullptr ? m_pDoc->GetScore() : nullptr);
    for (int n = 0; n < kNavigationSteps; ++n)
        m_apButtons[static_cast<std::size_t>(n)]->setEnabled(enabled[static_cast<std::size_t>(n)]);
}

void CScoreNavigationDlg::Navigate(int id)
{
    // BeforeNavigate runs while the cursor is still at the old position, so changes applied there
    // reach the place they were made for. A refusal skips the move, the view update and
    // AfterNavigate, but the buttons are still refreshed.
    if (m_pDoc != nullptr && m_pDoc->GetScore() != nullptr && BeforeNavigate() &&
        TakeNavigationStep(*m_pDoc->GetScore(), id)) {
        if (StructureHooks().showCurrentSystem)
            StructureHooks().showCurrentSystem(*m_pDoc);
        AfterNavigate();
    }
    UpdateNavigationButtons();
}

// Measures the list's current row, not the row under `mouse`, so the caller must select that row
// first. `mouse` is in viewport coordinates, like visualRect.
int CScoreNavigationDlg::CellRectAt(QListWidget& list, const std::vector<int>& stops, int column,
                                    QRect& rect, const QPoint* mouse)
{
    const int row = list.currentRow();
    QRect rowRect = list.visualRect(list.model()->index(std::max(row, 0), 0));
    // The last column should reach the visible edge even where the item itself is narrower.
    rowRect.setRight(list.viewport()->width() - 1);
    int left = rowRect.left();
    // Past the last stop nothing hits, and these starting values stand: stops {34, 60, 85} make
    // columns 0 to 2, and what lies beyond 85 is column 3.
    int found = static_cast<int>(stops.size());
    int right = rowRect.right();
    for (std::size_t n = 0; n < stops.size(); ++n) {
        const int bound = rowRect.left() + DialogUnitsToPixelsX(*this, stops[n]);
        const bool hit = mouse != nullptr ? mouse->x() >= left && mouse->x() < bound
                                          : static_cast<int>(n) == column;
        if (hit) {
            found = static_cast<int>(n);
            right = bound;
            break;
        }
        left = bound;
    }
    if (mouse == nullptr && column > static_cast<int>(stops.size()))
        found = static_cast<int>(stops.size());
    const QPoint topLeft = list.viewport()->mapTo(this, QPoint(left, rowRect.top()));
    // A cell from x 50 to 90, top 20, height 16 gives x 48, y 18, width 39, height 20.
    rect = QRect(topLeft.x() - 2, topLeft.y() - 2, right - left - 1, rowRect.height() + 4);
    if (mouse != nullptr) {
        m_nEditColumn = found;
        m_nEditRow = row;
    }
    return found;
}

// `rect` is in this dialog's coordinates, so the editor must be its direct child. The edited
// column is not set here; it comes from CellRectAt called with a mouse point.
void CScoreNavigationDlg::BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect)
{
    editor.setGeometry(rect);
    editor.show();
    editor.raise();
    if (auto* line = qobject_cast<QLineEdit*>(&editor))
        line->selectAll();
    editor.setFocus();
    m_nEditRow = list.currentRow();
    list.setEnabled(false);
    list.clearSelection();
}

// The row is rewritten from GetRowText, so new values must be stored before this call. Selecting
// the row again restores the selection BeginCellEdit cleared.
void CScoreNavigationDlg::EndCellEdit(QListWidget& list, QWidget& editor, int /*column*/, int row)
{
    if (QListWidgetItem* item = list.item(row))
        item->setText(GetRowText(row));
    editor.hide();
    list.setEnabled(true);
    list.setCurrentRow(row);
    m_nEditColumn = -1;
}

// A derived dialog that edits cells must override this, or EndCellEdit blanks the row.
QString CScoreNavigationDlg::GetRowText(int /*row*/)
{
    return {};
}

// The default asks nothing; a dialog with pending changes overrides this to call
// ConfirmPendingChanges.
bool CScoreNavigationDlg::BeforeNavigate()
{
    return true;
}

bool CScoreNavigationDlg::ConfirmPendingChanges()
{
    std::uint32_t flags = GetAppFlags();
    // The :: is needed, as the member of the same name hides the free function.
    const bool goOn = ::ConfirmPendingChanges(
        m_bPending, flags,
        [](bool& dontAskAgain) {
            const auto& ask = StructureHooks().ask;
            // The hook answers with the button's position counted from 1. Without a hook the
            // answer is 3, Cancel, so pending changes are neither applied nor dropped unasked.
            const int answer =
                ask ? ask(kPendingChangesText,
                          {kPendingApplyButton, kPendingDiscardButton, kPendingCancelButton},
                          dontAskAgain)
                    : 3;
            return answer == 1 ? PendingAnswer::Apply
                   : answer == 2 ? PendingAnswer::Discard
                                 : PendingAnswer::Cancel;
        },
        [this] { ApplyPendingChanges(); });
    SetAppFlags(flags);
    return goOn;
}

void CScoreNavigationDlg::AfterNavigate() {}

void CScoreNavigationDlg::ApplyPendingChanges() {}
