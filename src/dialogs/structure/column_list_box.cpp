/*
 * Draws a list whose rows are tab-separated texts laid out in columns at pixel stops, with colours
 * and enabled states per row and per column. Row states live in the items' data roles, column
 * states in vectors sized by SetTabStops. The delegate's paint asks the list for cell bounds,
 * highlight and text colour, so the rules for greying and highlighting are all in the list class.
 * Scrolling, key presses and changes of the current row report the top row through one signal.
 */
#include "dialogs/structure/column_list_box.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace
{

constexpr int kColourRole = Qt::UserRole + 1;
constexpr int kEnabledRole = Qt::UserRole + 2;
const QString kEllipsisText = QStringLiteral("...");

// The letters whose mean width is a dialog's base unit.
const QString kBaseUnitLetters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The width of 52 letters divided by 26 is twice the mean, and adding 1 before halving rounds it.
// A width of 364 gives 14, then 15 / 2 = 7; a width of 390 gives 15, then 16 / 2 = 8.
int baseUnitX(const QWidget& dialog)
{
    const QFontMetrics metrics(dialog.font());
    return (metrics.horizontalAdvance(kBaseUnitLetters) / 26 + 1) / 2;
}

} // namespace

// A horizontal unit is a quarter of the base width, and the division drops the fraction: 30 units
// at base 7 give 210 / 4 = 52 pixels.
int DialogUnitsToPixelsX(const QWidget& dialog, int units)
{
    return units * baseUnitX(dialog) / 4;
}

int DialogUnitsToPixelsY(const QWidget& dialog, int units)
{
    return units * QFontMetrics(dialog.font()).height() / 8;
}

CColumnListBox::CColumnListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CColumnListDelegate(*this));
    setUniformItemSizes(true);
    // Without tab stops the whole row is one column, so both vectors start with one entry.
    m_aColumnColours.assign(1, palette().color(QPalette::WindowText));
    m_abColumnEnabled.assign(1, true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { reportTop(); });
    connect(this, &QListWidget::currentRowChanged, this, [this] { reportTop(); });
    // New rows need both roles: RowEnabled reads a missing one as false, which would grey the row.
    // Values that an item already had when it was inserted are kept.
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    QListWidgetItem* added = item(row);
                    if (!added->data(kColourRole).isValid())
                        added->setData(kColourRole, palette().color(QPalette::WindowText));
                    if (!added->data(kEnabledRole).isValid())
                        added->setData(kEnabledRole, true);
                }
            });
}

// N stops make N + 1 columns. Column colours and enabled states go back to their defaults, so set
// them after this call. The stops are converted with the dialog's font as it is now and don't
// follow a later font change.
void CColumnListBox::SetTabStops(const std::vector<int>& dialogUnits, const QWidget& dialog)
{
    m_anStops.clear();
    for (const int units : dialogUnits)
        m_anStops.push_back(DialogUnitsToPixelsX(dialog, units));
    m_aColumnColours.assign(m_anStops.size() + 1, palette().color(QPalette::WindowText));
    m_abColumnEnabled.assign(m_anStops.size() + 1, true);
    viewport()->update();
}

void CColumnListBox::SetColumnColour(int column, const QColor& colour)
{
    if (column >= 0 && column < static_cast<int>(m_aColumnColours.size()))
        m_aColumnColours[static_cast<std::size_t>(column)] = colour;
    viewport()->update();
}

void CColumnListBox::SetColumnEnabled(int column, bool enabled)
{
    if (column >= 0 && column < static_cast<int>(m_abColumnEnabled.size()))
        m_abColumnEnabled[static_cast<std::size_t>(column)] = enabled;
    viewport()->update();
}

// A column outside the range counts as enabled, whereas RowEnabled treats a missing row as
// disabled.
bool CColumnListBox::ColumnEnabled(int column) const
{
    return column < 0 || column >= static_cast<int>(m_abColumnEnabled.size()) ||
           m_abColumnEnabled[static_cast<std::size_t>(column)];
}

// Returns 0, or -1 when there is no such row. The colour shows when the kRowColour flag is set.
int CColumnListBox::SetRowColour(int row, const QColor& colour)
{
    QListWidgetItem* at = item(row);
    if (at == nullptr)
        return -1;
    at->setData(kColourRole, colour);
    return 0;
}

QColor CColumnListBox::RowColour(int row) const
{
    const QListWidgetItem* at = item(row);
    return at != nullptr ? at->data(kColourRole).value<QColor>() : QColor();
}

void CColumnListBox::SetRowEnabled(int row, bool enabled)
{
    if (QListWidgetItem* at = item(row))
        at->setData(kEnabledRole, enabled);
}

bool CColumnListBox::RowEnabled(int row) const
{
    const QListWidgetItem* at = item(row);
    return at != nullptr && at->data(kEnabledRole).toBool();
}

// The same item is kept and just its text changes, so the row's colour and enabled state survive.
void CColumnListBox::ReplaceRowText(int row, const QString& text)
{
    QListWidgetItem* at = item(row);
    if (at == nullptr)
        return;
    const int selected = currentRow();
    at->setText(text);
    setCurrentRow(selected);
}

// With stops 40 and 100 and width 150, the cells span 0 to 40, 40 to 100 and 100 to 150. The last
// one takes what is left of the row, which can be negative in a narrow list.
std::pair<int, int> CColumnListBox::CellBounds(int cell, int width) const
{
    const int stops = static_cast<int>(m_anStops.size());
    const int left = cell == 0 ? 0 : m_anStops[static_cast<std::size_t>(std::min(cell, stops) - 1)];
    const int right = cell < stops ? m_anStops[static_cast<std::size_t>(cell)] : width;
    return {left, right};
}

// The row has to be both current and selected, since a list can have a current row that isn't
// selected.
bool CColumnListBox::DrawnHighlighted(int row) const
{
    return isEnabled() && currentRow() == row && item(row) != nullptr && item(row)->isSelected() &&
           !((m_nFlags & kNoDisabledHighlight) != 0 && !RowEnabled(row));
}

QColor CColumnListBox::TextColour(int row, int column, bool highlighted) const
{
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    if (!isEnabled())
        return grey;
    const bool rowOn = RowEnabled(row);
    const bool columnOn = ColumnEnabled(column);
    // With kGreyWhenBoth the text is grey when row and column are both off; otherwise one of them
    // is enough.
    if ((m_nFlags & kGreyWhenBoth) != 0 ? (!rowOn && !columnOn) : (!rowOn || !columnOn))
        return grey;
    const QColor columnColour =
        column >= 0 && column < static_cast<int>(m_aColumnColours.size())
            ? m_aColumnColours[static_cast<std::size_t>(column)]
            : palette().color(QPalette::WindowText);
    const QColor own = (m_nFlags & kRowColour) != 0 ? RowColour(row) : columnColour;
    if (!highlighted || (m_nFlags & kKeepColumnColour) != 0)
        return own;
    // A row colour that differs from the column's carries meaning of its own and stays visible on
    // the highlight; one equal to it gives way to the highlight's text colour.
    if ((m_nFlags & kRowColour) != 0 && own != columnColour)
        return own;
    return palette().color(QPalette::HighlightedText);
}

QString CColumnListBox::FitText(const QString& text, int width, const QFontMetrics& metrics)
{
    if (width <= 0)
        return {};
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    int taken = 0;
    while (taken < text.size() &&
           metrics.horizontalAdvance(text.left(taken + 1) + kEllipsisText) <= width)
        ++taken;
    // One character fewer than fits is kept. At 8 pixels per character and width 60, "Allegretto"
    // fits four letters plus the dots, and the result is "All...". When nothing fits, the dots are
    // returned even if they are wider than the cell.
    return text.left(std::max(taken - 1, 0)) + kEllipsisText;
}

// Probes a point just inside the viewport's corner and gives 0 for an empty list. The signal is
// sent even if the top row is unchanged, so receivers have to accept repeats.
void CColumnListBox::reportTop()
{
    const QModelIndex top = indexAt(QPoint(1, 1));
    emit topRowChanged(top.isValid() ? top.row() : 0);
}

void CColumnListBox::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first, so that any scrolling the key causes is done before the top row
    // is read.
    QListWidget::keyPressEvent(event);
    reportTop();
}

void CColumnListBox::mousePressEvent(QMouseEvent* event)
{
    // Selection is updated before the signal goes out, so receivers see the new current row. The
    // position is in viewport coordinates.
    QListWidget::mousePressEvent(event);
    emit pressedAt(event->position().toPoint());
}

void CColumnListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const int row = index.row();
    // The highlight is taken from the list rather than from option.state, which knows nothing of
    // kNoDisabledHighlight.
    const bool highlighted = m_List.DrawnHighlighted(row);
    const QRect rect = option.rect;
    const QColor fill = highlighted ? m_List.palette().color(QPalette::Highlight)
                                    : m_List.palette().color(QPalette::Base);
    const QStringList cells = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\t'));
    // The stops decide how many cells are drawn: missing texts leave empty cells, and surplus ones
    // aren't shown.
    const int columns = static_cast<int>(m_List.TabStops().size()) + 1;
    const QFontMetrics metrics(option.font);
    painter->save();
    for (int cell = 0; cell < columns; ++cell) {
        const auto [left, right] = m_List.CellBounds(cell, rect.width());
        const QRect box(rect.left() + left, rect.top(), right - left, rect.height());
        painter->fillRect(box, fill);
        const bool dot = cell == m_List.DotColumn();
        if (dot) {
            // The dot's diameter is the shorter side of the cell after a 2-pixel margin: a cell of
            // 20 by 16 gives 12. A dot cell shows no text and skips the padding step.
            const QRect inner = box.adjusted(2, 2, -2, -2);
            const int side = std::min(inner.width(), inner.height());
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setBrush(Qt::black);
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(QRect(inner.center().x() - side / 2, inner.center().y() - side / 2,
                                       side, side));
            continue;
        }
        QString text = cell < cells.size() ? cells[cell] : QString();
        if ((m_List.Flags() & CColumnListBox::kEllipsis) != 0)
            text = CColumnListBox::FitText(text, box.width(), metrics);
        painter->setPen(m_List.TextColour(row, cell, highlighted));
        painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        const int padding = m_List.Padding();
        // Cells are drawn left to right, so this paints over the end of the left neighbour's text
        // and leaves a gap before this column. With the cell at 40 and padding 4, pixels 36 to 39
        // are filled.
        if (padding > 0 && box.left() > rect.left()) {
            const int from = std::max(box.left() - padding, rect.left());
            painter->fillRect(QRect(from, box.top(), box.left() - from, box.height()), fill);
        }
    }
    painter->restore();
}

QSize CColumnListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height depends on the font alone, which suits the uniform item sizes set in the
    // constructor.
    return {m_List.viewport()->width(), QFontMetrics(option.font).height()};
}
