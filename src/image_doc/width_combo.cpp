/*
 * Offers the pen widths as drawn bars in a toolbar list and passes a picked width to the active
 * image document. ShowPenWidthInList gets the list from CreateWidthCombo, which builds it in place
 * of the command's placeholder action or returns the one already on the bar, and then selects the
 * width. DrawItem paints both the drop-down entries, through the delegate, and the closed box.
 * Picks come back by the activated signal, which selecting from code does not raise, so showing a
 * width does not set it again.
 */
#include "image_doc/width_combo.h"

#include "app/app.h"
#include "app/command_bars.h"
#include "app/main_frame.h"
#include "image_doc/image_doc.h"
#include "image_doc/image_document.h"
#include "view/ui/color_combo_box.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QToolBar>

#include <algorithm>
#include <iterator>

namespace
{

// An entry: the bar from 7 pixels right of the left edge to 21 left of the
// right edge, at most this thick; the number centred 14 pixels left of the
// right edge.
constexpr int kBarLeft = 7;
constexpr int kBarRightGap = 21;
constexpr int kThickestBar = 10;
constexpr int kNumberRightGap = 14;
// The entries' height: room for the thickest bar.
constexpr int kItemHeight = 16;

class CWidthItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The width sits under Qt::UserRole, where addItem() puts its data by default.
        CWidthComboBox::DrawItem(*painter, option.rect, index.data(Qt::UserRole).toInt(),
                                 (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kItemHeight};
    }
};

} // namespace

CWidthComboBox::CWidthComboBox(QWidget* parent) : QComboBox(parent)
{
    setObjectName(QStringLiteral("PenWidthList"));
    // A view does not own its delegate, so the list is made its parent.
    setItemDelegate(new CWidthItemDelegate(this));
    // The entries have no text; findData() and currentData() work on the stored width.
    for (const int width : kPenWidths)
        addItem(QString(), width);
    setFixedWidth(kWidthListWidth);
    setMaxVisibleItems(kWidthListDropHeight / kItemHeight);
    setToolTip(QStringLiteral("Brush & Line width"));
}

void CWidthComboBox::DrawItem(QPainter& painter, const QRect& rect, int width, bool selected)
{
    painter.save();
    const QPalette& palette = QApplication::palette();
    painter.fillRect(rect, selected ? palette.highlight() : palette.base());
    // Without a current entry the width reads as 0, and only the background is drawn.
    if (width > 0) {
        // Only the bar is capped: width 15 is drawn 10 thick but still labelled 15.
        const int thickness = std::min(width, kThickestBar);
        const int top = rect.center().y() - thickness / 2;
        // Both corners belong to the rectangle, hence the - 1: thickness 3 around y = 7 covers
        // rows 6 to 8.
        painter.fillRect(QRect(QPoint(rect.left() + kBarLeft, top),
                               QPoint(rect.right() - kBarRightGap, top + thickness - 1)),
                         Qt::black);
        painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
        // A box twice the gap wide, ending at the right edge, puts the number's centre one gap
        // from it.
        const QRect number(rect.right() - 2 * kNumberRightGap, rect.top(), 2 * kNumberRightGap,
                           rect.height());
        painter.drawText(number, Qt::AlignCenter, QString::number(width));
    }
    painter.restore();
}

// A width that is not in the list leaves the selection alone.
void CWidthComboBox::ShowWidth(int width)
{
    const int index = findData(width);
    if (index >= 0 && index != currentIndex())
        setCurrentIndex(index);
}

int CWidthComboBox::CurrentWidth() const
{
    return currentData().toInt();
}

void CWidthComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    // The frame is painted while the arguments are evaluated, so the bar lands on top of it.
    DrawItem(painter, PaintClosedComboFrame(*this, painter), CurrentWidth(), false);
}

CWidthComboBox* CreateWidthCombo(CCommandBars& bars, std::function<void(int width)> chosen)
{
    for (QAction* placeholder : bars.Actions(ID_PEN_WIDTH_LIST)) {
        auto* bar = qobject_cast<QToolBar*>(placeholder->parent());
        if (bar == nullptr)
            continue;
        // A list made earlier keeps its first callback; the `chosen` passed now is dropped.
        if (auto* made = bar->findChild<CWidthComboBox*>())
            return made;
        auto* list = new CWidthComboBox(bar);
        // The placeholder marks the spot, so the list goes in before it is removed.
        bar->insertWidget(placeholder, list);
        // Off the bar but kept: its command's updates still set it, and a
        // hidden action would read as disabled whatever they set.
        bar->removeAction(placeholder);
        // Enabled as the placeholder's command is.
        list->setEnabled(placeholder->isEnabled());
        QObject::connect(placeholder, &QAction::changed, list,
                         [list, placeholder] { list->setEnabled(placeholder->isEnabled()); });
        // Moving `chosen` inside the loop is fine because the function returns in the same pass.
        QObject::connect(list, &QComboBox::activated, list,
                         [list, chosen = std::move(chosen)](int) {
                             if (chosen)
                                 chosen(list->CurrentWidth());
                         });
        return list;
    }
    return nullptr;
}

void ShowPenWidthInList(int width)
{
    CApp* app = GetApp();
    CMainFrame* frame = app != nullptr ? app->GetMainFrame() : nullptr;
    if (frame == nullptr)
        return;
    // The document is looked up at each pick, since another may be active by then; one of a
    // different kind is ignored.
    CWidthComboBox* list = CreateWidthCombo(frame->GetCommandBars(), [](int chosenWidth) {
        CApp* current = GetApp();
        auto* image = current != nullptr ? dynamic_cast<CImageDocument*>(current->GetActiveDocument())
                                         : nullptr;
        if (image != nullptr)
            image->GetModel().SetPenWidth(chosenWidth);
    });
    if (list != nullptr)
        list->ShowWidth(width);
}
