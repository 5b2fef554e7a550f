/*
 * Offers nine fixed colours and a free one as swatches in a combo box that draws its own field.
 * The colours live in the items' user data, which the delegate reads to paint the list and
 * ItemColour reads for everything else. A choice by the user goes through onActivated, which may
 * ask m_chooseOther for a colour, and ends in SelectColor, as a selection made by the program
 * does. SelectColor writes the last item before it searches, so the search ends there at the
 * latest.
 */
#include "view/ui/color_combo_box.h"

#include "platform/string_table.h"
#include "view/ui/ov_color_dlg.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <array>

namespace
{

constexpr int kItemHeight = 16;
// The swatch lies this far inside the item, left and right, top and bottom.
constexpr int kSwatchInsetX = 4;
constexpr int kSwatchInsetY = 2;
// "Other..." stands this far right of the swatch's left edge.
constexpr int kOtherTextIndent = 5;
constexpr int kIdsOther = 24739;

// The order gives the item indices, and a colour's first match wins in SelectColor.
constexpr std::array<COLORREF, CColorComboBox::kFixedColours> kFixed = {
    RGB(0, 0, 0),       RGB(255, 0, 0),   RGB(0, 192, 0),   RGB(0, 0, 255),    RGB(128, 128, 128),
    RGB(128, 0, 128),   RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 128, 192),
};

QColor qColour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void drawSwatch(QPainter& painter, QRect rect, COLORREF colour)
{
    // The outline reaches one pixel past the rectangle's height, hence the extra pixel at the
    // bottom: in a 16-pixel item it covers rows 2 to 13 and leaves two free on either side.
    rect.adjust(kSwatchInsetX, kSwatchInsetY, -kSwatchInsetX, -kSwatchInsetY - 1);
    painter.setPen(Qt::black);
    painter.setBrush(qColour(colour));
    painter.drawRect(rect);
}

// The list's items: a swatch, or "Other..." for the last one.
class CSwatchDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        painter->save();
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight
                                                                     : QPalette::Base));
        if (index.row() == CColorComboBox::kOtherItem) {
            painter->setPen(option.palette.color(selected ? QPalette::HighlightedText
                                                          : QPalette::Text));
            const QRect text = option.rect.adjusted(kSwatchInsetX + kOtherTextIndent, 0, 0, 0);
            painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                              QString::fromUtf8(platform::LoadString(kIdsOther)));
        } else {
            drawSwatch(*painter, option.rect, index.data(Qt::UserRole).toUInt());
        }
        painter->restore();
    }
};

} // namespace

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CSwatchDelegate(this));
    for (const COLORREF colour : kFixed)
        addItem(QString(), static_cast<unsigned>(colour));
    // This item gets index kOtherItem, directly after the fixed colours, and holds black until a
    // colour is selected.
    addItem(QString(), static_cast<unsigned>(kFixed.front()));
    setMinimumHeight(kItemHeight + 2 * kSwatchInsetY);
    m_chooseOther = [this](COLORREF start) { return COVColorDlg(start, this).DoModal(); };
    // The activated signal comes from the user's choice only, so the setCurrentIndex in
    // SelectColor does not lead back here. It also comes when the current item is chosen again,
    // which lets "Other..." reopen the chooser.
    connect(this, &QComboBox::activated, this, [this](int index) { onActivated(index); });
}

COLORREF CColorComboBox::ItemColour(int index) const
{
    // An index outside the list, such as the -1 of no selection, gives black.
    return index >= 0 && index < count() ? itemData(index).toUInt() : kFixed.front();
}

int CColorComboBox::SelectColor(COLORREF colour)
{
    setItemData(kOtherItem, static_cast<unsigned>(colour));
    for (int index = 0; index < count(); ++index) {
        if (ItemColour(index) == colour) {
            setCurrentIndex(index);
            return index;
        }
    }
    return currentIndex();
}

void CColorComboBox::onActivated(int index)
{
    COLORREF colour = ItemColour(index);
    if (index == kOtherItem && m_chooseOther)
        colour = m_chooseOther(colour).value_or(colour);
    // A fixed colour is also written into "Other...", so the chooser next opens on it; a fixed
    // colour picked in the chooser selects its own item instead of the last one.
    SelectColor(colour);
}

QRect PaintClosedComboFrame(const QComboBox& combo, QStylePainter& painter)
{
    QStyleOptionComboBox option;
    // This fills in only the general widget state, so the combo box's own fields are set by hand.
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    option.frame = combo.hasFrame();
    option.subControls = QStyle::SC_All;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    return combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                         QStyle::SC_ComboBoxEditField, &combo);
}

void CColorComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    // The frame is painted while the arguments are evaluated, so the swatch lands on top of it.
    drawSwatch(painter, PaintClosedComboFrame(*this, painter), SelectedColour());
}
