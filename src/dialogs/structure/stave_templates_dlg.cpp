/*
 * Shows the staff types as rows of tabbed text and edits them in a single line editor laid over
 * the clicked cell. All changes go into the dialog's own copy, m_Types, so the table passed in
 * stays as it was. A double-click leads through EditCellAt to the base class's cell editing;
 * commit() stores the value and closes the editor. While the editor is open, OK commits the cell
 * instead of closing the dialog.
 */
#include "dialogs/structure/stave_templates_dlg.h"

#include "dialogs/structure/column_list_box.h"
#include "dialogs/structure/stave_templates.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace
{

// The stops of the four columns, in dialog units.
const std::vector<int> kStaveStops{34, 60, 85};

} // namespace

CStaveTemplatesDlg::CStaveTemplatesDlg(const StaffTypeTable& types, QWidget* parent)
    : CScoreNavigationDlg(parent), m_Types(types), m_pList(new CColumnListBox(this)),
      m_pEditor(new QLineEdit(this)), m_pAdd(new QPushButton(tr("&Add"), this))
{
    setWindowTitle(QStringLiteral("Stave Templates"));
    // Only the base class's cell editing is used here. The button box is in no layout, so it would
    // otherwise show on top of the other controls.
    NavigationBox()->hide();
    m_pList->setObjectName(QStringLiteral("1120"));
    m_pEditor->setObjectName(QStringLiteral("1152"));
    m_pAdd->setObjectName(QStringLiteral("1025"));
    // The validator still lets through unfinished input such as an empty field or a lone minus, so
    // commit() checks again.
    m_pEditor->setValidator(new QIntValidator(this));
    m_pEditor->hide();
    m_pList->SetTabStops(kStaveStops, *this);

    auto* headers = new QWidget(this);
    const QStringList titles{QStringLiteral("Stave ID"), QStringLiteral("Height"),
                             QStringLiteral("Lines"), QStringLiteral("LineDistance")};
    for (int n = 0; n < titles.size(); ++n) {
        auto* label = new QLabel(titles[n], headers);
        // A column starts at the stop before it: "Lines", n = 2, starts at stop 60.
        const int left = n == 0 ? 0 : DialogUnitsToPixelsX(*this, kStaveStops[static_cast<std::size_t>(n - 1)]);
        label->move(left + 4, 0);
    }
    // The labels are placed by hand, without a layout, so the widget has no size of its own to
    // offer the outer layout.
    headers->setMinimumHeight(fontMetrics().height() + 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // The action role lets Add work without accepting or rejecting the dialog.
    buttons->addButton(m_pAdd, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStaveTemplatesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStaveTemplatesDlg::reject);
    connect(m_pAdd, &QPushButton::clicked, this, [this] {
        const int row = AddStaffType(m_Types);
        // The new type is last in both table and list, so row numbers keep matching without a
        // refill.
        if (row >= 0)
            m_pList->addItem(GetRowText(row));
        m_pAdd->setEnabled(CanAddStaffType(m_Types));
    });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The signal carries no mouse position, so the cursor is read to find the column.
        EditCellAt(m_pList->mapFromGlobal(QCursor::pos()));
        (void)item;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(headers);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(DialogUnitsToPixelsX(*this, 150), 260);
    fillList();
}

void CStaveTemplatesDlg::fillList()
{
    m_pList->clear();
    for (int row = 0; row < m_Types.m_nCount; ++row)
        m_pList->addItem(GetRowText(row));
    m_pAdd->setEnabled(CanAddStaffType(m_Types));
}

QString CStaveTemplatesDlg::GetRowText(int row)
{
    return QString::fromStdString(StaveTemplateRowText(m_Types, row));
}

// The editor's visibility is the only record of an edit in progress, so whatever hides it also
// ends the editing state.
bool CStaveTemplatesDlg::Editing() const
{
    return m_pEditor->isVisible();
}

bool CStaveTemplatesDlg::EditCellAt(QPoint listPoint)
{
    const QModelIndex index = m_pList->indexAt(listPoint);
    if (!index.isValid())
        return false;
    // Must come before CellRectAt, which measures the current row. The column argument 0 is
    // ignored there because a mouse point is given.
    m_pList->setCurrentRow(index.row());
    QRect rect;
    const int column = CellRectAt(*m_pList, kStaveStops, 0, rect, &listPoint);
    // CellRectAt has already recorded the cell by now, so EditedColumn() and EditedRow() describe
    // an edit only while Editing() is true.
    if (!CanEditStaveCell(m_Types, index.row(), column))
        return false;
    m_pEditor->setText(QString::number(StaveCellValue(m_Types, index.row(), column)));
    BeginCellEdit(*m_pList, *m_pEditor, rect);
    return true;
}

bool CStaveTemplatesDlg::commit()
{
    bool number = false;
    // Fails for empty text and for numbers too large for an int; the editor then stays open with
    // the text as typed.
    const int value = m_pEditor->text().trimmed().toInt(&number);
    if (!number) {
        QMessageBox::warning(this, windowTitle(), tr("Please enter an integer."));
        return false;
    }
    // Storing must come first: EndCellEdit rewrites the row from m_Types and resets the edited
    // column to -1. A typed height of 500 therefore shows as 300.
    StoreStaveCellValue(m_Types, EditedRow(), EditedColumn(), value);
    EndCellEdit(*m_pList, *m_pEditor, EditedColumn(), EditedRow());
    return true;
}

void CStaveTemplatesDlg::accept()
{
    // Enter in the editor can arrive here as OK, so the first press finishes the cell and a second
    // closes the dialog. A rejected number also keeps the dialog open.
    if (Editing()) {
        commit();
        return;
    }
    QDialog::accept();
}

// A press that reaches the dialog itself ends the edit as OK would, and is passed on even if the
// number was rejected.
void CStaveTemplatesDlg::mousePressEvent(QMouseEvent* event)
{
    if (Editing())
        commit();
    CScoreNavigationDlg::mousePressEvent(event);
}
