/*
 * Edits a private copy of a drum pattern list: styles read from the style files are inserted from
 * a chosen measure, and the entries are then moved, resized, swapped or deleted. The edit handlers
 * change m_Patterns first and then call refill, which rebuilds the visible list and selects the
 * same index in the widget and in m_Patterns. Measures count from 1 on screen and from 0 in the
 * entries, hence the many steps of one. m_bUpdating keeps the handlers quiet while code changes
 * the controls.
 */
#include "midi/app/drum_track_dialog.h"

#include "app/main_window.h"
#include "images/ui_text.h"
#include "vovdoc/drum_style_files.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace
{

constexpr int kStyleNameLength = 260; // characters of a style name taken by Insert
constexpr int kTabStopChars = 10;     // the pattern list's tab stop, in average characters
// The style list's columns: captions (string ids), widths in pixels.
constexpr int kColumns = 4;
constexpr int kCaptions[kColumns] = {61498, 61497, 61496, 61495};
constexpr int kWidths[kColumns] = {130, 100, 50, 58};
constexpr int kNumericColumn = 2; // columns from here on sort by number

// A style row sorting by its column's text (names and genres, without
// regard to case) or number (beats, measures).
class CStyleRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // The tree's sort calls this to compare rows. As text, "10" would come before "9", so the
    // number columns are converted first. A row outside a tree has no sort column and compares by
    // its name.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        if (column >= kNumericColumn)
            return text(column).toInt() < other.text(column).toInt();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Draws a pattern line's measures and, from a fixed tab stop on, its style.
class CTabStopDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Lets the style draw the item with its text emptied, then draws the text on top in two
    // pieces, split at the tab character.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        // The item's background and focus as the style draws them, its text
        // here.
        plain.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
        // Without a tab this is -1, for which left() returns the whole text, and the second piece
        // is skipped.
        const int tab = text.indexOf(QLatin1Char('\t'));
        // With an average character width of 7 pixels the second piece starts 70 pixels right of
        // the first, however long the first is.
        const int stop = option.fontMetrics.averageCharWidth() * kTabStopChars;
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        painter->save();
        painter->setPen(option.palette.color(
            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft, text.left(tab));
        if (tab >= 0)
            painter->drawText(area.adjusted(stop, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              text.mid(tab + 1));
        painter->restore();
    }
};

// Makes a box for on-screen measures, 1 to 999. The "from" box keeps this range, while
// updateControls narrows Begin and End to what the selected entry allows.
QSpinBox* measureBox(QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, CQtDrumTrackDialog::kHighestMeasure);
    return box;
}

} // namespace

CQtDrumTrackDialog::CQtDrumTrackDialog(const CDrumPatternList& patterns, QWidget* parent)
    : QDialog(parent), m_Patterns(patterns), m_pStyles(new QTreeWidget(this)),
      m_pFrom(measureBox(this)), m_pInsert(new QPushButton(tr("Insert"), this)),
      m_pInsertSilents(new QPushButton(tr("Insert Silents"), this)),
      m_pPatterns(new QListWidget(this)), m_pDelete(new QPushButton(QStringLiteral("X"), this)),
      m_pDeleteAll(new QPushButton(tr("Delete all"), this)), m_pBegin(measureBox(this)),
      m_pEnd(measureBox(this)), m_pSwapPrevious(new QPushButton(tr("Swap with prev."), this)),
      m_pSwapNext(new QPushButton(tr("Swap with next"), this))
{
    setWindowTitle(tr("Automatic Drum Track"));
    m_pStyles->setColumnCount(kColumns);
    QStringList captions;
    for (int id : kCaptions)
        captions << UiText(id);
    m_pStyles->setHeaderLabels(captions);
    for (int c = 0; c < kColumns; ++c)
        m_pStyles->setColumnWidth(c, kWidths[c]);
    for (int c = 1; c < kColumns; ++c)
        m_pStyles->headerItem()->setTextAlignment(c, Qt::AlignHCenter);
    m_pStyles->setRootIsDecorated(false);
    m_pStyles->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pStyles->header()->setSectionsClickable(true);
    m_pStyles->header()->setStretchLastSection(false);
    m_pStyles->setMinimumWidth(kWidths[0] + kWidths[1] + kWidths[2] + kWidths[3] + 24);
    connect(m_pStyles->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortStyles(column); });

    // The view doesn't take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    m_pPatterns->setItemDelegate(new CTabStopDelegate(m_pPatterns));
    m_pPatterns->installEventFilter(this);
    connect(m_pPatterns, &QListWidget::currentRowChanged, this, [this] { onSelectionChanged(); });
    connect(m_pBegin, &QSpinBox::valueChanged, this, [this](int v) { onBeginChanged(v); });
    connect(m_pEnd, &QSpinBox::valueChanged, this, [this](int v) { onEndChanged(v); });
    connect(m_pInsert, &QPushButton::clicked, this, [this] { onInsert(false); });
    connect(m_pInsertSilents, &QPushButton::clicked, this, [this] { onInsert(true); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] {
        m_Patterns.DeleteSelected();
        refill(0);
    });
    connect(m_pDeleteAll, &QPushButton::clicked, this, [this] {
        m_Patterns.DeleteAll();
        refill(0);
    });
    // A successful swap moves the selection one row up (below, one row down) to follow the moved
    // entry. A refused swap leaves the list as it is.
    connect(m_pSwapPrevious, &QPushButton::clicked, this, [this] {
        if (m_Patterns.SwapWithPrevious())
            refill(-1);
    });
    connect(m_pSwapNext, &QPushButton::clicked, this, [this] {
        if (m_Patterns.SwapWithNext())
            refill(+1);
    });

    auto* ok = new QPushButton(tr("&OK"), this);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pStyles, 0, 0, 6, 2);
    layout->addWidget(new QLabel(tr("from measure no."), this), 6, 0);
    layout->addWidget(m_pFrom, 6, 1);
    layout->addWidget(m_pInsert, 7, 0);
    layout->addWidget(m_pInsertSilents, 7, 1);
    layout->addWidget(m_pPatterns, 0, 2, 6, 3);
    layout->addWidget(m_pDelete, 6, 2);
    layout->addWidget(m_pDeleteAll, 6, 3, 1, 2);
    layout->addWidget(new QLabel(tr("Begin:"), this), 7, 2);
    layout->addWidget(m_pBegin, 7, 3, 1, 2);
    layout->addWidget(new QLabel(tr("End:"), this), 8, 2);
    layout->addWidget(m_pEnd, 8, 3, 1, 2);
    layout->addWidget(m_pSwapPrevious, 9, 2, 1, 2);
    layout->addWidget(m_pSwapNext, 9, 4);
    layout->addWidget(ok, 10, 3);
    layout->addWidget(cancel, 10, 4);

    fillStyles();
    SortStyles(0);
    m_pFrom->setValue(1);
    m_Patterns.Normalize(true);
    refill(0);
    // Set last: until then onBeginChanged and onEndChanged return at once, so filling the boxes
    // above can't edit an entry.
    m_bInitialised = true;
}

void CQtDrumTrackDialog::fillStyles()
{
    int row = 0;
    for (const DrumStyleFile& file : ListDrumStyleFiles()) {
        // A file that fails to load still gets a row with what was read.
        CDrumData style;
        style.SetNameFromFile(file.m_strFileName);
        style.LoadStyleFile(file.m_Path, false);
        auto* item = new CStyleRow(m_pStyles);
        // Keeps the file's position in the listing with the row, since sorting changes the row's
        // place in the tree.
        item->setData(0, Qt::UserRole, row++);
        item->setText(0, QString::fromStdString(style.m_strName));
        item->setText(1, QString::fromUtf8(GetDrumGenreName(style.m_bGenre)));
        item->setText(2, QString::number(style.m_nBeats));
        item->setText(3, QString::number(style.m_nBars));
        for (int c = 1; c < kColumns; ++c)
            item->setTextAlignment(c, Qt::AlignHCenter);
    }
}

// The order is ascending each time, so a second click on the same header doesn't reverse it.
// CStyleRow reads the column from the tree while comparing.
void CQtDrumTrackDialog::SortStyles(int column)
{
    m_pStyles->sortItems(column, Qt::AscendingOrder);
}

// Rebuilds the list from m_Patterns and selects the row `delta` away from the current one, kept
// within the list. If the last of five rows was deleted, remembered 4 becomes 3, the new last row.
void CQtDrumTrackDialog::refill(int delta)
{
    // The old value is put back rather than false, because updateControls runs inside refill and
    // must not lift the guard early.
    const bool wasUpdating = m_bUpdating;
    m_bUpdating = true;
    // Read before clear(), which drops the current row.
    int remembered = std::max(m_pPatterns->currentRow(), 0);
    m_pPatterns->clear();
    for (const CDrumData& entry : m_Patterns.Entries())
        m_pPatterns->addItem(QString::fromStdString(entry.FormatRange()));
    remembered = std::min(remembered, m_pPatterns->count() - 1);
    // An empty list turns remembered into -1 and this into 0. The inner max keeps the upper bound
    // from falling below the lower one, which std::clamp forbids.
    const int line = std::clamp(remembered + delta, 0, std::max(m_pPatterns->count() - 1, 0));
    m_pPatterns->setCurrentRow(line);
    // Needed explicitly, as the guard stops onSelectionChanged from doing it.
    m_Patterns.Select(line);
    updateControls();
    m_bUpdating = wasUpdating;
}

void CQtDrumTrackDialog::updateControls()
{
    const bool wasUpdating = m_bUpdating;
    m_bUpdating = true;
    const CDrumData* selected = m_Patterns.GetSelectedEntry();
    if (selected == nullptr || selected->IsSilent()) {
        for (QSpinBox* box : {m_pBegin, m_pEnd}) {
            box->setEnabled(false);
            box->hide();
        }
        m_bUpdating = wasUpdating;
        return;
    }
    // Limits of 4 and 11 in the list become a range of 5 to 12 in the boxes. The range is set
    // before the value, because a spin box clamps a new value to its current range.
    const int lowest = m_Patterns.GetBeginLimit() + 1;
    const int highest = m_Patterns.GetEndLimit() + 1;
    m_pBegin->setEnabled(true);
    m_pBegin->show();
    m_pBegin->setRange(lowest, highest);
    m_pBegin->setValue(selected->m_nBegin + 1);
    if (selected->m_nEnd == kDrumOpenEnd) {
        m_pEnd->setEnabled(false);
        m_pEnd->hide();
    } else {
        m_pEnd->setEnabled(true);
        m_pEnd->show();
        // End can't go below Begin, so an entry covers at least one measure: with m_nBegin 4 the
        // lowest End is 5.
        m_pEnd->setRange(selected->m_nBegin + 1, highest);
        m_pEnd->setValue(selected->m_nEnd + 1);
    }
    m_pSwapPrevious->setEnabled(!m_Patterns.IsFirstSelected());
    m_pSwapNext->setEnabled(!m_Patterns.IsLastSelected());
    m_bUpdating = wasUpdating;
}

void CQtDrumTrackDialog::onSelectionChanged()
{
    if (m_bUpdating)
        return;
    m_Patterns.Select(m_pPatterns->currentRow());
    updateControls();
}

bool CQtDrumTrackDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Coming back to the list with its row unchanged sends no currentRowChanged, so the entry is
    // selected again here. The event itself still goes on to the base class.
    if (watched == m_pPatterns && event->type() == QEvent::FocusIn && !m_bUpdating)
        m_Patterns.Select(m_pPatterns->currentRow());
    return QDialog::eventFilter(watched, event);
}

void CQtDrumTrackDialog::onBeginChanged(int value)
{
    if (!m_bInitialised || m_bUpdating)
        return;
    const int index = m_Patterns.GetSelected();
    CDrumData* selected = m_Patterns.EntryAt(index);
    if (selected == nullptr)
        return;
    const std::int32_t begin = value - 1;
    selected->m_nBegin = begin;
    // Moving Begin past End drags End along: value 5 gives begin 4, and an end of 2 becomes 4 too.
    if (selected->m_nEnd < begin)
        selected->m_nEnd = begin;
    // A following entry that starts on the same measure is pushed one further: with value 5 both
    // would begin at 4, so the next gets 5.
    if (CDrumData* next = m_Patterns.EntryAt(index + 1); next != nullptr && next->m_nBegin == begin)
        next->m_nBegin = value;
    m_Patterns.Normalize(true);
    refill(0);
    const std::vector<CDrumData>& entries = m_Patterns.Entries();
    // Normalize works on the whole list, so the edited entry is looked up by its begin instead of
    // its old index. If none begins there, the row chosen by refill stays.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [begin](const CDrumData& e) { return e.m_nBegin == begin; });
    if (found == entries.end())
        return;
    const int line = static_cast<int>(found - entries.begin());
    m_bUpdating = true;
    m_pPatterns->setCurrentRow(line);
    m_Patterns.Select(line);
    updateControls();
    m_bUpdating = false;
}

void CQtDrumTrackDialog::onEndChanged(int value)
{
    if (!m_bInitialised || m_bUpdating)
        return;
    const int index = m_Patterns.GetSelected();
    CDrumData* selected = m_Patterns.EntryAt(index);
    if (selected == nullptr)
        return;
    // Compared before the old end is overwritten. Only a growing entry moves its follower: value 8
    // sets the end to 7 and the next begin to 8, directly after it. Shrinking leaves the
    // follower's begin alone.
    const bool grew = value - 1 > selected->m_nEnd;
    selected->m_nEnd = value - 1;
    if (CDrumData* next = m_Patterns.EntryAt(index + 1); grew && next != nullptr)
        next->m_nBegin = value;
    m_Patterns.Normalize(true);
    refill(0);
}

void CQtDrumTrackDialog::onInsert(bool silent)
{
    const int from = std::max(m_pFrom->value(), 1);
    if (silent) {
        m_Patterns.AddFrom(std::string{}, from - 1);
    } else {
        const QTreeWidgetItem* row = m_pStyles->currentItem();
        // A tree can have a current item that isn't selected, so both are checked; without a
        // selected style, Insert does nothing.
        if (row == nullptr || !row->isSelected())
            return;
        m_Patterns.AddFrom(row->text(0).left(kStyleNameLength).toStdString(), from - 1);
    }
    refill(0);
}

bool CQtDrumTrackDialogService::DoModal(CDrumPatternList& patterns)
{
    CQtDrumTrackDialog dialog(patterns, GetMainWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The caller's list is replaced only here; after Cancel it is untouched.
    patterns = dialog.Patterns();
    return true;
}
