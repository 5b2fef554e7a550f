/*
 * Implements a drop-down list in two widgets: a combo that holds the items, the selection and a
 * self-painted label, and a popup that shows a copy of those items. A press on the combo makes the
 * popup if needed and fills it again from the items, so it holds nothing between openings that the
 * combo relies on. A pick travels back through Choose, which sets the selection and then calls the
 * owner's callback. Setting the selection from code updates the label but calls nobody.
 */
#include "midi/console/mc_combo_box.h"

#include "midi/console/console_images.h"
#include "midi/console/console_resource_cache.h"
#include "midi/console/mc_scroll_bar.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <algorithm>

using namespace console_images;

namespace
{
constexpr int kListTrack = 20817;
constexpr int kListThumb = 20819;
// A combo's height until it is placed, in pixels.
constexpr int kInitialHeight = 14;
} // namespace

// The combo is the popup's Qt parent and so its owner; the list and the bar belong to the popup in
// the same way.
CMCComboBoxPopup::CMCComboBoxPopup(CMCComboBox& combo)
    : QWidget(&combo, Qt::Popup | Qt::FramelessWindowHint), m_Combo(combo),
      m_pList(new QListWidget(this)), m_pBar(new CMCScrollBar(this, 0, true))
{
    m_pList->setFrameShape(QFrame::NoFrame);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both built-in scroll bars stay off because m_pBar does the scrolling.
    m_pList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setMouseTracking(true);
    // Mouse events of a list widget arrive at its viewport, so a filter on the list itself would
    // miss them.
    m_pList->viewport()->installEventFilter(this);
    m_pBar->setGeometry(0, 0, kScrollBarWidth, 100);
    m_pBar->SetBitmaps(kListTrack, kListThumb, QRect(0, 0, kScrollBarWidth, 100));
    m_pBar->m_fnScroll = [this](int code, int position) { onBarScroll(code, position); };
    SetIds(combo.GetDlgCtrlID());
    m_nItemHeight = combo.ItemHeight();
}

// Two ids are derived per combo without clashes between neighbours: combo 21207 gives 42417 and
// 42418, combo 21208 gives 42419 and 42420.
void CMCComboBoxPopup::SetIds(int comboId)
{
    m_pList->setProperty("controlId", 2 * comboId + 3);
    m_pBar->SetDlgCtrlID(2 * comboId + 4);
}

void CMCComboBoxPopup::SetItemHeight(int height)
{
    m_nItemHeight = std::max(1, height);
    for (int i = 0; i < m_pList->count(); ++i)
        m_pList->item(i)->setSizeHint(QSize(0, m_nItemHeight));
}

// Takes the combo's rectangle in global coordinates. The list must already hold its items and
// current row, since height, first visible row and position come from them.
void CMCComboBoxPopup::PlaceAt(const QRect& combo)
{
    const int count = m_pList->count();
    const int visible = std::min(count, kVisibleItems);
    const bool more = count > kVisibleItems;
    // The two extra pixels are one above and one below the list.
    const int h = visible * m_nItemHeight + 2;
    int top = (combo.top() + combo.bottom() + 1 - h) / 2;
    const int selection = std::max(0, m_pList->currentRow());
    // Up to four rows stay visible above the selection: row 6 puts row 2 at the top, if enough
    // rows follow. Row 2 would give -2 and is held at 0, and near the end the last full page is
    // the limit.
    const int first = std::max(0, std::min(selection - 4, count - visible));
    if (count > 0)
        m_pList->scrollToItem(m_pList->item(first), QAbstractItemView::PositionAtTop);
    if (m_pList->currentRow() >= 0) {
        // The chosen item's middle over the combo's middle.
        const int itemMiddle = 1 + (selection - first) * m_nItemHeight + m_nItemHeight / 2;
        // With rows of 14 pixels and the selection four rows down, itemMiddle is 1 + 56 + 7 = 64.
        // A combo at top 300 with height 20 has its middle at 310, so the popup starts at 246.
        top = (combo.top() + combo.bottom() + 1) / 2 - itemMiddle;
    }
    const QScreen* screen = QGuiApplication::screenAt(combo.center());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect();
    if (area.isValid()) {
        // QRect's bottom() is the last row inside the rectangle, hence the + 1 wherever the edge
        // below it is meant.
        if (top < area.top())
            top = area.top();
        else if (top + h > area.bottom() + 1)
            top = area.bottom() + 1 - h;
    }
    const int width = combo.width() + (more ? kScrollBarWidth : 0);
    setGeometry(combo.left(), top, width, h);
    m_pList->setGeometry(0, 1, combo.width(), h - 2);
    m_pBar->setGeometry(combo.width(), 0, kScrollBarWidth, h);
    m_pBar->SetBitmaps(kListTrack, kListThumb, QRect(0, 0, kScrollBarWidth, h));
    m_pBar->setVisible(more);
    if (more) {
        // The bar's position is the index of the top row, so its maximum is the first row of the
        // last full page.
        m_pBar->SetRange(0, count - kVisibleItems, false);
        m_pBar->SetPos(first, false);
    }
}

void CMCComboBoxPopup::Open()
{
    m_pList->clear();
    for (int i = 0; i < m_Combo.GetCount(); ++i) {
        auto* item = new QListWidgetItem(m_Combo.GetItemText(i));
        item->setSizeHint(QSize(0, m_nItemHeight));
        m_pList->addItem(item);
    }
    m_pList->setCurrentRow(m_Combo.GetCurSel());
    // Saved before the popup shows, because hideEvent puts this row back whenever nothing was
    // picked.
    m_nSavedSelection = m_pList->currentRow();
    PlaceAt(QRect(m_Combo.mapToGlobal(QPoint(0, 0)), m_Combo.size()));
    show();
    m_pList->setFocus();
}

// Turns a scroll code into a new top row, limited to the bar's range; unknown codes and moves that
// change nothing leave the list alone.
void CMCComboBoxPopup::onBarScroll(int code, int position)
{
    int minimum = 0;
    int maximum = 0;
    m_pBar->GetRange(minimum, maximum);
    int next = m_pBar->GetPos();
    switch (code) {
    case kScrollLineUp:
        next -= 1;
        break;
    case kScrollLineDown:
        next += 1;
        break;
    case kScrollPageUp:
        // A page is one row short of the visible count, so one row stays in view as a link.
        next -= kVisibleItems - 1;
        break;
    case kScrollPageDown:
        next += kVisibleItems - 1;
        break;
    case kScrollThumbTrack:
    case kScrollThumbPosition:
        next = position;
        break;
    case kScrollTop:
        next = minimum;
        break;
    case kScrollBottom:
        next = maximum;
        break;
    default:
        return;
    }
    next = std::clamp(next, minimum, maximum);
    if (next == m_pBar->GetPos())
        return;
    m_pBar->SetPos(next, true);
    m_pList->scrollToItem(m_pList->item(next), QAbstractItemView::PositionAtTop);
}

// Moving only highlights; a press picks. Both are swallowed, so the list's own press and drag
// selection never runs, and a press beside the items does nothing.
bool CMCComboBoxPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (QListWidgetItem* item = m_pList->itemAt(move->position().toPoint()))
                m_pList->setCurrentItem(item);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (QListWidgetItem* item = m_pList->itemAt(press->position().toPoint())) {
                const int row = m_pList->row(item);
                // Must come before hide(), whose hideEvent would otherwise return the highlight to
                // the old row. Hiding before Choose means the owner's callback runs with the popup
                // already closed.
                m_nSavedSelection = row;
                hide();
                m_Combo.Choose(row);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CMCComboBoxPopup::keyPressEvent(QKeyEvent* event)
{
    // The list has the focus and passes keys it does not use to its parent. Escape closes without
    // Choose, so the combo's selection stays as it was.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CMCComboBoxPopup::hideEvent(QHideEvent* event)
{
    // A highlight that was not chosen is forgotten.
    m_pList->setCurrentRow(m_nSavedSelection);
    QWidget::hideEvent(event);
}

CMCComboBox::CMCComboBox(QWidget* parent, int id, const QRect& rect, bool sorted)
    : QWidget(parent), m_nId(id), m_pPopup(nullptr)
{
    if (const QCursor* hand = TheConsoleResources().GetCursor(kHandCursor))
        setCursor(*hand);
    m_bSorted = sorted;
    resize(rect.width(), kInitialHeight);
    Place(rect);
    // A child made after its parent is already visible stays hidden until shown explicitly.
    show();
}

// The popup needs no delete here: as a child widget it goes with the combo.
CMCComboBox::~CMCComboBox() = default;

// Puts a combo in the place of a standard one, with its font, items and selection. The standard
// combo is hidden, not deleted, and takes half the id; the dialog owns both.
CMCComboBox* CMCComboBox::ReplaceDlgItem(QComboBox& standard, int id)
{
    QWidget* dialog = standard.parentWidget();
    const QRect rect = standard.geometry();
    standard.setProperty("controlId", id / 2);
    auto* combo = new CMCComboBox(dialog, id, rect);
    combo->setFont(standard.font());
    combo->CopyItems(standard);
    standard.hide();
    return combo;
}

// The popup is made on first use and reads the id and row height from the combo then. Later
// changes to either are forwarded by the setters once it exists.
CMCComboBoxPopup& CMCComboBox::DropDown()
{
    if (m_pPopup == nullptr)
        m_pPopup = new CMCComboBoxPopup(*this);
    return *m_pPopup;
}

void CMCComboBox::SetDlgCtrlID(int id)
{
    m_nId = id;
    if (m_pPopup != nullptr)
        m_pPopup->SetIds(id);
}

int CMCComboBox::GetCount() const
{
    return static_cast<int>(m_aItems.size());
}

int CMCComboBox::GetCurSel() const
{
    return m_nCurSel;
}

// An index out of range clears the selection and the label and returns -1.
int CMCComboBox::SetCurSel(int index)
{
    if (index < 0 || index >= GetCount()) {
        m_nCurSel = -1;
        setLabelText(QString());
        return -1;
    }
    m_nCurSel = index;
    setLabelText(m_aItems[static_cast<std::size_t>(index)].strText);
    return index;
}

int CMCComboBox::AddString(const QString& text)
{
    auto at = m_aItems.end();
    if (m_bSorted)
        at = std::upper_bound(
            m_aItems.begin(), m_aItems.end(), text,
            [](const QString& key, const Item& item) { return key < item.strText; });
    // The index is taken after the insertion: begin() read before it would
    // name the storage the insertion may have replaced.
    const auto inserted = m_aItems.insert(at, Item{text, 0});
    return static_cast<int>(inserted - m_aItems.begin());
}

void CMCComboBox::InitStorage(int count)
{
    // A negative count would become a huge size in the cast.
    m_aItems.reserve(static_cast<std::size_t>(std::max(0, count)));
}

void CMCComboBox::SetItemData(int index, int data)
{
    if (index >= 0 && index < GetCount())
        m_aItems[static_cast<std::size_t>(index)].nData = data;
}

int CMCComboBox::GetItemData(int index) const
{
    // The -1 from GetCurSel may be passed straight in and gives -1 back, whereas a new item's data
    // is 0.
    return index >= 0 && index < GetCount() ? m_aItems[static_cast<std::size_t>(index)].nData : -1;
}

QString CMCComboBox::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? m_aItems[static_cast<std::size_t>(index)].strText
                                            : QString();
}

void CMCComboBox::ResetContent()
{
    m_aItems.clear();
    m_nCurSel = -1;
    setLabelText(QString());
}

// Keeps the standard combo's order; item data that is no number becomes 0.
void CMCComboBox::CopyItems(const QComboBox& standard)
{
    ResetContent();
    m_aItems.reserve(static_cast<std::size_t>(standard.count()));
    for (int i = 0; i < standard.count(); ++i)
        m_aItems.push_back({standard.itemText(i), standard.itemData(i).toInt()});
    SetCurSel(standard.currentIndex());
}

// Index -1 sets the height of the combo itself; any other index sets one height for all rows of
// the list.
void CMCComboBox::SetItemHeight(int index, int height)
{
    if (index == -1) {
        resize(width(), height);
        return;
    }
    m_nItemHeight = std::max(1, height);
    if (m_pPopup != nullptr)
        m_pPopup->SetItemHeight(m_nItemHeight);
}

void CMCComboBox::SetLabelAlignment(int alignment)
{
    const Qt::Alignment horizontal = alignment == 2   ? Qt::AlignRight
                                     : alignment == 6 ? Qt::AlignHCenter
                                                      : Qt::AlignLeft;
    m_LabelAlignment = horizontal | Qt::AlignVCenter;
    update();
}

void CMCComboBox::Place(const QRect& rect)
{
    // Moved first, because an open popup is then placed from the combo's new position and size.
    setGeometry(rect);
    if (m_pPopup != nullptr && m_pPopup->isVisible())
        m_pPopup->PlaceAt(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

void CMCComboBox::ShowDropDown()
{
    DropDown().Open();
}

// The selection is set before the callback, so the owner can read it there. Picking the current
// row again calls it too.
void CMCComboBox::Choose(int index)
{
    SetCurSel(index);
    if (m_fnSelChange)
        m_fnSelChange(m_nId);
}

void CMCComboBox::setLabelText(const QString& text)
{
    if (text == m_strLabel)
        return;
    m_strLabel = text;
    update();
}

// The combo draws its label text itself, as a plain label would: a console
// holds hundreds of combos, and a child label each doubled the widgets to
// make, delete and paint.
void CMCComboBox::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_LabelBrush && m_strLabel.isEmpty())
        return;
    QPainter painter(this);
    if (m_LabelBrush)
        painter.fillRect(rect(), *m_LabelBrush);
    if (m_strLabel.isEmpty())
        return;
    QStyleOption option;
    option.initFrom(this);
    // The palette is the one for the widget's present state, so a disabled combo gets the disabled
    // text colour.
    painter.setPen(QPen(option.palette.brush(QPalette::WindowText), painter.pen().widthF()));
    painter.drawText(rect(), static_cast<int>(m_LabelAlignment), m_strLabel);
}

void CMCComboBox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    ShowDropDown();
}
