/*
 * Edits a private copy of the instrument templates, row by row and in place, and lets the caller
 * take that copy after OK. The list items hold no text: the row delegate reads each cell from the
 * table while painting, and an item carries just its row's colour, which reaches the table in
 * accept(). So row numbers in the list and entries in the table must stay parallel. A click passes
 * through the event filter to ColumnAt() and OpenEditor(), and commit() writes the editor's value
 * back before closeEditor() hides it. One editor is open at a time, and most actions first commit
 * or drop it.
 */
#include "dialogs/structure/instrument_templates_dlg.h"

#include "dialogs/instemp_file.h"
#include "dialogs/structure/column_list_box.h"
#include "midi/playback/midi_edit_combo.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/program_names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// The item role under which a row's colour is kept until OK; fillList(), the swatches and
// RowColour() share it.
constexpr int kSwatchRole = Qt::UserRole + 1;
// The pixel bounds of the four columns the rows are drawn in.
constexpr std::array<int, 5> kDrawBounds{0, 125, 187, 312, 395};
// The column bounds of the mouse and the editors, in dialog units.
const std::vector<int> kEditStops{85, 125, 203};
// Each text stands this many pixels in from its column's bounds.
constexpr int kTextInset = 2;
constexpr int kNameLimit = 25;
constexpr int kAbbreviationLimit = 11;
// Semitone choices run from 24 down to -24, so the entry for t sits at index 24 - t; OpenEditor()
// and commit() both depend on that order.
constexpr int kTranspositionRange = 24;
constexpr int kTemplatePrograms = 128;
// The height the instrument chooser is made with, in pixels.
constexpr int kChooserHeight = 12;
// The track number that stands for none.
constexpr std::uint8_t kNoTrack = 127;
constexpr int kInstrumentNameSets = 6;
// Drum-name sets are numbered after the instrument-name sets.
constexpr int kFirstDrumSet = 6;
// A new template's abbreviation: the start of its name.
constexpr std::size_t kNewAbbreviation = 3;
const QColor kPercussionText(255, 0, 0);

// The lowest byte is red, then green, then blue: 0x00804020 gives red 32, green 64, blue 128.
QColor colourOf(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// The inverse of colourOf(); the alpha value is dropped, so the top byte is 0.
std::uint32_t colourRefOf(const QColor& colour)
{
    return static_cast<std::uint32_t>(colour.red()) |
           (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// Draws a template row in its four columns.
class CTemplateRowDelegate : public QStyledItemDelegate
{
public:
    // The table is held by reference and read at each paint, so it must outlive the delegate, and
    // a changed entry shows as soon as the viewport is repainted.
    CTemplateRowDelegate(QObject* parent, const CInstrumentTable& table)
        : QStyledItemDelegate(parent), m_Table(table)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int row = index.row();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const QPalette& palette = option.palette;
        painter->fillRect(option.rect, selected ? palette.color(QPalette::Highlight)
                                                : palette.color(QPalette::Base));
        // The row number indexes the table directly, which is why the list may not have more rows
        // than the table has entries.
        const InstrumentTemplate& entry = m_Table.m_aEntries[row];
        const bool drum = entry.m_bTemplate != 0;
        const QColor text = selected ? palette.color(QPalette::HighlightedText)
                                     : palette.color(QPalette::Text);
        // The mask keeps the program within 0 to 127. The transposition is read from its low byte
        // as a signed number, so a stored 254 shows as -2. A percussion row leaves that cell
        // empty.
        const std::array<QString, 4> cells{
            QString::fromStdString(m_Table.GetName(row)),
            QString::fromStdString(m_Table.GetAbbreviation(row)),
            QString::fromStdString(drum ? FormatDrumName(entry.m_nProgram & 0x7F,
                                                         m_Table.GetDrumNameSet())
                                        : FormatProgramName(entry.m_nProgram & 0x7F,
                                                            m_Table.GetInstrumentNameSet())),
            drum ? QString() : QString::number(static_cast<std::int8_t>(entry.m_nTransposition))};
        for (std::size_t n = 0; n < cells.size(); ++n) {
            // Column 1, for example, starts at 125 + 2 and is 187 - 125 - 4 = 58 pixels wide.
            const QRect box(option.rect.left() + kDrawBounds[n] + kTextInset, option.rect.top(),
                            kDrawBounds[n + 1] - kDrawBounds[n] - 2 * kTextInset,
                            option.rect.height());
            // The drum name stays red on a selected row too, while the other cells switch to the
            // highlighted text colour.
            painter->setPen(n == 2 && drum ? kPercussionText : text);
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[n]);
        }
        if ((option.state & QStyle::State_HasFocus) != 0) {
            painter->setPen(QPen(text, 1, Qt::DotLine));
            // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width
            // and height, so it is shrunk by one to stay within the row.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    const CInstrumentTable& m_Table;
};

// The colour swatches of the rows the list shows.
class CColorSwatchStatic : public QWidget
{
public:
    // The list must be a descendant of this widget's parent, because painting maps the list's
    // viewport into the parent's coordinates.
    CColorSwatchStatic(QWidget* parent, const QListWidget& list) : QWidget(parent), m_List(list)
    {
        setObjectName(QStringLiteral("1088"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Item rectangles are relative to the list's viewport; this is the distance from the
        // swatch strip's top to the viewport's top, so each swatch lines up with its row.
        const int offset = m_List.viewport()->mapTo(parentWidget(), QPoint()).y() - y();
        // Starts at the topmost visible row. An empty list gives row -1, and the loop does not
        // run.
        for (int row = m_List.indexAt(QPoint(1, 1)).row(); row >= 0 && row < m_List.count(); ++row) {
            const QRect rect = m_List.visualItemRect(m_List.item(row)).translated(0, offset);
            // A row whose bottom lies below the strip gets no swatch, and neither do the rows
            // after it.
            if (rect.bottom() > height())
                break;
            painter.fillRect(QRect(4, rect.top() + 3, width() - 8, rect.height() - 2),
                             m_List.item(row)->data(kSwatchRole).value<QColor>());
        }
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const QListWidget& m_List;
};

} // namespace

CInstrumentTemplatesDlg::CInstrumentTemplatesDlg(const InstrumentTemplateTable& table,
                                                 int initialRow, bool addNew, QWidget* parent)
    : CScoreNavigationDlg(parent), m_Table(table), m_pList(new QListWidget(this)),
      m_pNameEdit(new QLineEdit(this)), m_pProgramEdit(new CInstrumentCombo),
      m_pDrumEdit(new QComboBox(this)), m_pTransposeEdit(new QComboBox(this)),
      m_pNameSet(new QComboBox(this)), m_pAdd(new QPushButton(tr("&Add"), this)),
      m_pSaveDefault(new QCheckBox(tr("Apply these settings in for all future files"), this))
{
    setWindowTitle(QStringLiteral("Instrument Templates"));
    m_pSwatches = new CColorSwatchStatic(this, *m_pList);
    m_pList->setObjectName(QStringLiteral("1120"));
    m_pList->setItemDelegate(new CTemplateRowDelegate(m_pList, m_Table));
    m_pList->setMinimumWidth(kDrawBounds.back() + 24);
    m_pNameEdit->setObjectName(QStringLiteral("1153"));
    // The instrument chooser is made as the MIDI side makes its in-place
    // editors: a cell's height, no event and no track view, in the dialog's
    // font; the names come from the table's set (fillProgramNames).
    m_pProgramEdit->CreateInPlace(QRect(0, 0, 0, kChooserHeight), this, nullptr, 0, nullptr,
                                  kNoTrack);
    m_pProgramEdit->setFont(font());
    m_pProgramEdit->setObjectName(QStringLiteral("1137"));
    m_pDrumEdit->setObjectName(QStringLiteral("1144"));
    m_pTransposeEdit->setObjectName(QStringLiteral("1142"));
    m_pNameSet->setObjectName(QStringLiteral("1138"));
    m_pAdd->setObjectName(QStringLiteral("1025"));
    m_pSaveDefault->setObjectName(QStringLiteral("1168"));
    // The editors exist for the dialog's whole life and stay hidden until OpenEditor() picks one.
    for (QWidget* editor : {static_cast<QWidget*>(m_pNameEdit), static_cast<QWidget*>(m_pProgramEdit),
                            static_cast<QWidget*>(m_pDrumEdit), static_cast<QWidget*>(m_pTransposeEdit)})
        editor->hide();
    // Filled downwards: 24 is at index 0, 0 at index 24 and -24 at index 48.
    for (int t = kTranspositionRange; t >= -kTranspositionRange; --t)
        m_pTransposeEdit->addItem(QString::number(t));
    for (int set = 0; set < kInstrumentNameSets; ++set)
        m_pNameSet->addItem(QString::fromUtf8(InstrumentNameSetLabel(set).data(),
                                              static_cast<int>(InstrumentNameSetLabel(set).size())));
    m_pNameSet->setCurrentIndex(std::clamp(m_Table.GetInstrumentNameSet(), 0, kInstrumentNameSets - 1));
    // This signal comes from the user's choice and not from setCurrentIndex(), so reload() can set
    // the combo without triggering a second refill. The index is the number of the name set.
    connect(m_pNameSet, &QComboBox::activated, this, [this](int set) {
        m_Table.SetInstrumentNameSet(set);
        fillList(m_pList->currentRow());
        fillProgramNames();
    });

    auto* defaults = new QPushButton(tr("&Default"), this);
    defaults->setObjectName(QStringLiteral("1026"));
    auto* reset = new QPushButton(tr("&Reset Default"), this);
    reset->setObjectName(QStringLiteral("1027"));
    auto* settings = new QPushButton(tr("&Instrument Settings"), this);
    settings->setObjectName(QStringLiteral("1035"));
    // Without this a push button in a dialog can take over the Enter key; Enter is meant to reach
    // OK, where accept() commits an open editor.
    for (QPushButton* button : {m_pAdd, defaults, reset, settings})
        button->setAutoDefault(false);
    connect(m_pAdd, &QPushButton::clicked, this, [this] { add(); });
    connect(defaults, &QPushButton::clicked, this, [this] { reload(false); });
    connect(reset, &QPushButton::clicked, this, [this] { reload(true); });
    connect(settings, &QPushButton::clicked, this, [this] {
        if (m_onInstrumentSettings)
            m_onInstrumentSettings();
        // The settings may have changed the names in use, so both the rows and the editors'
        // choices are built again.
        fillList(m_pList->currentRow());
        fillProgramNames();
    });
    // The strip paints from the list's scroll position but gets no scroll events of its own, so it
    // is repainted whenever the scroll bar moves.
    connect(m_pList->verticalScrollBar(), &QScrollBar::valueChanged, m_pSwatches,
            qOverload<>(&QWidget::update));
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { m_pSwatches->update(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CInstrumentTemplatesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CInstrumentTemplatesDlg::reject);

    auto* headers = new QWidget(this);
    const QStringList titles{QStringLiteral("Name"), QStringLiteral("Abbr"),
                             QStringLiteral("Instrument"), QStringLiteral("Transpose")};
    for (int n = 0; n < titles.size(); ++n)
        (new QLabel(titles[n], headers))->move(kDrawBounds[static_cast<std::size_t>(n)] + 30, 0);
    headers->setMinimumHeight(fontMetrics().height() + 2);

    auto* grid = new QGridLayout(this);
    grid->addWidget(headers, 0, 0, 1, 2);
    grid->addWidget(m_pSwatches, 1, 0);
    grid->addWidget(m_pList, 1, 1);
    m_pSwatches->setFixedWidth(24);
    auto* side = new QVBoxLayout;
    auto* setLabel = new QLabel(tr("Instrument &Names"), this);
    setLabel->setBuddy(m_pNameSet);
    side->addWidget(setLabel);
    side->addWidget(m_pNameSet);
    for (QPushButton* button : {m_pAdd, defaults, reset, settings})
        side->addWidget(button);
    side->addStretch();
    grid->addLayout(side, 1, 2);
    grid->addWidget(m_pSaveDefault, 2, 1);
    grid->addWidget(NavigationBox(), 3, 0, 1, 3);
    grid->addWidget(buttons, 4, 0, 1, 3);

    // Mouse presses on the rows arrive at the viewport and not at the list widget, so the filter
    // is installed there.
    m_pList->viewport()->installEventFilter(this);
    fillList(initialRow);
    fillProgramNames();
    UpdateNavigationButtons();
    // Delayed until the event loop runs, because the editor is placed over a cell and the layout
    // has not yet given the list its geometry here.
    if (addNew)
        QTimer::singleShot(0, this, [this] { add(); });
}

// A row outside the table, such as -1 for no current row, counts as not percussion.
bool CInstrumentTemplatesDlg::isPercussion(int row) const
{
    return row >= 0 && row < m_Table.GetCount() && m_Table.m_aEntries[row].m_bTemplate != 0;
}

// Rebuilds the items to match the table while keeping the colours chosen so far. A row that
// already had an item keeps that item's colour; a further row takes the table's. With 5 items and
// 7 entries, rows 0 to 4 keep theirs and rows 5 and 6 are read from the table. A `select` out of
// range falls back to row 0.
void CInstrumentTemplatesDlg::fillList(int select)
{
    const int top = m_pList->verticalScrollBar()->value();
    std::vector<QColor> colours;
    // The colours have to be collected before clear(), which deletes the items holding them.
    for (int row = 0; row < m_pList->count(); ++row)
        colours.push_back(RowColour(row));
    m_pList->clear();
    for (int row = 0; row < m_Table.GetCount(); ++row) {
        auto* item = new QListWidgetItem(m_pList);
        item->setData(kSwatchRole, row < static_cast<int>(colours.size())
                                       ? colours[static_cast<std::size_t>(row)]
                                       : colourOf(m_Table.m_aEntries[row].m_dwColour));
    }
    m_pList->verticalScrollBar()->setValue(top);
    m_pList->setCurrentRow(select >= 0 && select < m_pList->count() ? select : 0);
    m_pAdd->setEnabled(m_Table.GetCount() < kMaxInstrumentTemplates);
    m_pSwatches->update();
}

// Index n must stand for program n in both choosers, since OpenEditor() and commit() use the index
// as the program number. Refilling loses the current choice, which OpenEditor() sets again each
// time.
void CInstrumentTemplatesDlg::fillProgramNames()
{
    m_pProgramEdit->FillNameSet(m_Table.GetInstrumentNameSet());
    m_pDrumEdit->clear();
    for (int n = 0; n < kTemplatePrograms; ++n)
        m_pDrumEdit->addItem(QString::fromStdString(FormatDrumName(n, m_Table.GetDrumNameSet())));
}

// An invalid colour is returned for a row without an item.
QColor CInstrumentTemplatesDlg::RowColour(int row) const
{
    const QListWidgetItem* item = m_pList->item(row);
    return item != nullptr ? item->data(kSwatchRole).value<QColor>() : QColor();
}

// The new colour goes into the item alone, so Cancel discards it. Nothing happens if the row has
// no item, no chooser is set or the chooser returns false.
void CInstrumentTemplatesDlg::ChooseColourOf(int row)
{
    QListWidgetItem* item = m_pList->item(row);
    QColor colour = RowColour(row);
    if (item == nullptr || !m_chooseColour || !m_chooseColour(colour))
        return;
    item->setData(kSwatchRole, colour);
    m_pSwatches->update();
}

// Counts the stops at or to the left of x, giving 0 to 3. With an average character width of 8
// pixels the stops lie at 170, 250 and 406, so x = 249 is column 1 and x = 250 is column 2.
int CInstrumentTemplatesDlg::ColumnAt(int x) const
{
    int column = 0;
    while (column < static_cast<int>(kEditStops.size()) &&
           x >= DialogUnitsToPixelsX(*this, kEditStops[static_cast<std::size_t>(column)]))
        ++column;
    return column;
}

// Loads the cell's value into the matching editor and shows it over the cell. It refuses while
// another editor is open, so callers commit first.
bool CInstrumentTemplatesDlg::OpenEditor(int column)
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= m_Table.GetCount() || Editing())
        return false;
    const InstrumentTemplate& entry = m_Table.m_aEntries[row];
    QWidget* editor = nullptr;
    switch (column) {
    case 0:
    case 1:
        // The limit must be set before the text: the line edit serves both columns, and a limit of
        // 11 left from an abbreviation would cut a longer name.
        m_pNameEdit->setMaxLength(column == 0 ? kNameLimit : kAbbreviationLimit);
        m_pNameEdit->setText(QString::fromStdString(column == 0 ? m_Table.GetName(row)
                                                                : m_Table.GetAbbreviation(row)));
        editor = m_pNameEdit;
        break;
    case 2:
        editor = isPercussion(row) ? m_pDrumEdit : m_pProgramEdit;
        static_cast<QComboBox*>(editor)->setCurrentIndex(entry.m_nProgram & 0x7F);
        break;
    case 3:
        // A percussion template has no transposition, and its cell is drawn empty.
        if (isPercussion(row))
            return false;
        // -12 selects index 36; a value beyond the range, such as 30, is clamped to 24 and selects
        // index 0.
        m_pTransposeEdit->setCurrentIndex(
            kTranspositionRange - std::clamp<int>(static_cast<std::int8_t>(entry.m_nTransposition),
                                                  -kTranspositionRange, kTranspositionRange));
        editor = m_pTransposeEdit;
        break;
    default:
        return false;
    }
    QRect rect;
    CellRectAt(*m_pList, kEditStops, column, rect);
    // The cell is remembered so that commit() writes to the row the editor was opened on, whatever
    // row is current by then.
    m_nEditColumn = column;
    m_nEditRow = row;
    BeginCellEdit(*m_pList, *editor, rect);
    return true;
}

// The editor is recorded before the base class runs, so Editing() is already true during that
// call. Adding is blocked until EndCellEdit().
void CInstrumentTemplatesDlg::BeginCellEdit(QListWidget& list, QWidget& editor, const QRect& rect)
{
    m_pOpenEditor = &editor;
    CScoreNavigationDlg::BeginCellEdit(list, editor, rect);
    m_pAdd->setEnabled(false);
}

// Closes the editor without storing anything; commit() has done that beforehand if the value is to
// be kept.
void CInstrumentTemplatesDlg::EndCellEdit(QListWidget& list, QWidget& editor, int, int row)
{
    editor.hide();
    list.setEnabled(true);
    list.setCurrentRow(row);
    // The delegate draws from the table, and a changed entry does not notify the list, so the
    // repaint has to be requested.
    list.viewport()->update();
    m_pOpenEditor = nullptr;
    m_pAdd->setEnabled(m_Table.GetCount() < kMaxInstrumentTemplates);
    m_pSwatches->update();
}

// Stores the open editor's value in the table and closes it; with no editor open it does nothing,
// so callers need not check.
void CInstrumentTemplatesDlg::commit()
{
    if (!Editing())
        return;
    const int row = m_nEditRow;
    InstrumentTemplate& entry = m_Table.m_aEntries[row];
    switch (m_nEditColumn) {
    case 0:
        m_Table.SetName(row, m_pNameEdit->text().toStdString());
        break;
    case 1:
        m_Table.SetAbbreviation(row, m_pNameEdit->text().toStdString());
        break;
    case 2:
        // In column 2 the open editor is one of the two choosers, both combo boxes, and their
        // index is the program number.
        entry.m_nProgram = static_cast<std::int16_t>(
            static_cast<QComboBox*>(m_pOpenEditor)->currentIndex());
        break;
    case 3:
        // Reverses the index made in OpenEditor(): index 36 gives 24 - 36 = -12.
        entry.m_nTransposition =
            static_cast<std::int16_t>(kTranspositionRange - m_pTransposeEdit->currentIndex());
        break;
    default:
        break;
    }
    closeEditor();
}

// Drops the editor's value, unless commit() has just stored it.
void CInstrumentTemplatesDlg::closeEditor()
{
    if (Editing())
        EndCellEdit(*m_pList, *m_pOpenEditor, m_nEditColumn, m_nEditRow);
}

// Appends a non-percussion template with a black swatch and opens its name for editing. An open
// edit is stored first, because OpenEditor() would otherwise refuse.
void CInstrumentTemplatesDlg::add()
{
    if (Editing())
        commit();
    const int row = AddInstrumentTemplate(m_Table);
    // A negative row means that no template was added, and the list stays as it is.
    if (row < 0)
        return;
    // "Flute" becomes "Flu"; a name of three characters or fewer is taken whole.
    m_Table.SetAbbreviation(row, m_Table.GetName(row).substr(0, kNewAbbreviation));
    m_Table.m_aEntries[row].m_bTemplate = 0;
    // One item for the one new entry keeps rows and entries parallel without a refill.
    auto* item = new QListWidgetItem(m_pList);
    item->setData(kSwatchRole, QColor(Qt::black));
    m_pList->setCurrentRow(row);
    m_pList->scrollToItem(item);
    OpenEditor(0);
}

// Loads the user's table, or the built-in one if asked for or if reading fails. In both built-in
// cases the file is written at once, so a later Cancel does not undo that.
void CInstrumentTemplatesDlg::reload(bool builtIn)
{
    // The edit is dropped, not committed, since its entry is about to be replaced.
    closeEditor();
    const int selected = m_pList->currentRow();
    if (builtIn || !ReadInstrumentTemplateFile(m_Table)) {
        LoadDefaultInstrumentTemplates(m_Table);
        WriteInstrumentTemplateFile(m_Table);
    }
    // Emptying the list first keeps fillList() from carrying the old colours over, so the loaded
    // table's colours show.
    m_pList->clear();
    fillList(selected > 0 && selected < m_Table.GetCount() ? selected : 0);
    m_pNameSet->setCurrentIndex(std::clamp(m_Table.GetInstrumentNameSet(), 0, kInstrumentNameSets - 1));
    fillProgramNames();
}

bool CInstrumentTemplatesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pList->viewport() || event->type() != QEvent::MouseButtonPress)
        return CScoreNavigationDlg::eventFilter(watched, event);
    // The open edit is stored before the press moves the selection. A press below the last row
    // then goes on to the list.
    commit();
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    const QModelIndex index = m_pList->indexAt(at);
    if (!index.isValid())
        return false;
    m_pList->setCurrentRow(index.row());
    OpenEditor(ColumnAt(at.x()));
    // The press is consumed, so the list does not handle it after the editor has opened.
    return true;
}

// Stores an open edit before moving on, and never refuses the move.
bool CInstrumentTemplatesDlg::BeforeNavigate()
{
    commit();
    return true;
}

void CInstrumentTemplatesDlg::mousePressEvent(QMouseEvent* event)
{
    commit();
    const QPoint at = event->position().toPoint();
    if (m_pSwatches->geometry().contains(at)) {
        // The strip lies beside the list, so the press keeps its height but takes an x just inside
        // the list; mapped to the viewport, that point finds the row at the same level.
        const QPoint inList = m_pList->viewport()->mapFrom(this, QPoint(m_pList->x() + 2, at.y()));
        const QModelIndex index = m_pList->indexAt(inList);
        if (index.isValid()) {
            m_pList->setFocus();
            m_pList->setCurrentRow(index.row());
        }
    }
    CScoreNavigationDlg::mousePressEvent(event);
}

// Finds the row as a single press does, then lets the user choose its colour.
void CInstrumentTemplatesDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_pSwatches->geometry().contains(at)) {
        const QPoint inList = m_pList->viewport()->mapFrom(this, QPoint(m_pList->x() + 2, at.y()));
        const QModelIndex index = m_pList->indexAt(inList);
        if (index.isValid())
            ChooseColourOf(index.row());
    }
    CScoreNavigationDlg::mouseDoubleClickEvent(event);
}

// With an editor open, OK just stores the edit and the dialog stays; the next OK closes it.
void CInstrumentTemplatesDlg::accept()
{
    if (Editing()) {
        commit();
        return;
    }
    // The colours must be in the table before it is written to the file below or read by the
    // caller through Table().
    for (int row = 0; row < m_pList->count() && row < m_Table.GetCount(); ++row)
        m_Table.m_aEntries[row].m_dwColour = colourRefOf(RowColour(row));
    const int row = m_pList->currentRow();
    m_bRowSelected = row >= 0 && row < m_Table.GetCount();
    m_strSelectedName = m_bRowSelected ? m_Table.GetName(row) : std::string();
    if (m_pSaveDefault->isChecked())
        WriteInstrumentTemplateFile(m_Table);
    QDialog::accept();
}

// With an editor open, Cancel or Escape drops that edit alone; the next one closes the dialog.
void CInstrumentTemplatesDlg::reject()
{
    if (Editing()) {
        closeEditor();
        return;
    }
    QDialog::reject();
}
