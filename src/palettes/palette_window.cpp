#include "palettes/palette_window.h"

#include "editing/palette_layout.h"
#include "palettes/palette_contents.h"
#include "palettes/tool_button_icon.h"
#include "platform/string_table.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QGridLayout>
#include <QMetaObject>
#include <QToolButton>

#include <string>

namespace
{

constexpr int kBorder = 2;

// The name and the tip of a tool: its text's two lines.
std::pair<QString, QString> nameAndTip(int id)
{
    const std::string text(platform::LoadString(id));
    const std::size_t split = text.find('\n');
    if (split == std::string::npos)
        return {QString::fromStdString(text), QString::fromStdString(text)};
    return {QString::fromStdString(text.substr(0, split)),
            QString::fromStdString(text.substr(split + 1))};
}

} // namespace

CPaletteWindow::CPaletteWindow(QWidget* owner, int index, int columns, bool flat,
                               Command command, ContextMenu contextMenu)
    : QWidget(owner, Qt::Tool), m_pOwner(owner), m_nIndex(index),
      m_nColumns(std::max(columns, 1)), m_pGrid(new QGridLayout(this)),
      m_fnContextMenu(std::move(contextMenu))
{
    if (owner != nullptr)
        owner->installEventFilter(this);
    setWindowTitle(QString::fromStdString(std::string(platform::LoadString(kFirstPaletteId + index))));
    setObjectName(QStringLiteral("palette%1").arg(kFirstPaletteId + index));
    m_pGrid->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    m_pGrid->setSpacing(0);
    m_pGrid->setSizeConstraint(QLayout::SetFixedSize);
    // The buttons are as wide as the palette's words need to be read.
    const QSize size(ToolButtonWidth(PaletteButtons(index)), kToolButtonSize);
    for (const int id : PaletteButtons(index)) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(id));
        button->setAutoRaise(flat);
        button->setCheckable(id != kNoToolButton);
        button->setFixedSize(size);
        button->setIcon(ToolPictureIcon(id, size));
        button->setIconSize(size);
        if (id != kNoToolButton) {
            const auto [name, tip] = nameAndTip(id);
            button->setText(name);
            button->setToolTip(tip);
            button->setEnabled(true);
        } else {
            button->setEnabled(false);
        }
        // The editor state decides the check: a click only sends the command.
        QObject::connect(button, &QToolButton::clicked, button, [button, id, command] {
            button->setChecked(!button->isChecked());
            if (command)
                command(id);
        });
        m_Buttons.emplace(id, button);
        m_aOrder.push_back(id);
    }
    relayout();
}

void CPaletteWindow::SetColumns(int columns)
{
    m_nColumns = std::max(columns, 1);
    relayout();
}

QToolButton* CPaletteWindow::Button(int id) const
{
    const auto found = m_Buttons.find(id);
    return found == m_Buttons.end() ? nullptr : found->second;
}

void CPaletteWindow::ShowButtons(const std::function<bool(int)>& shown)
{
    m_Hidden.clear();
    for (const auto& [id, button] : m_Buttons) {
        if (!shown(id))
            m_Hidden.insert(id);
        button->setVisible(shown(id));
    }
    relayout();
}

void CPaletteWindow::SetButtonState(int id, bool checked, bool enabled)
{
    if (QToolButton* button = Button(id)) {
        button->setChecked(checked);
        button->setEnabled(enabled);
    }
}

void CPaletteWindow::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_fnContextMenu)
        m_fnContextMenu(m_nIndex, event->globalPos());
    event->accept();
}

void CPaletteWindow::setVisible(bool visible)
{
    // A score opened at start shows its palettes before the main window is
    // on the screen. Put there first, a palette is no window of the main
    // window's to a window manager, which then lays the main window over it.
    m_bShowWithOwner = visible && m_pOwner != nullptr && !m_pOwner->isVisible();
    if (!m_bShowWithOwner)
        QWidget::setVisible(visible);
}

bool CPaletteWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The owner's show event comes before its window is on the screen: the
    // palette waits until the show is done.
    if (watched == m_pOwner && event->type() == QEvent::Show && m_bShowWithOwner) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_bShowWithOwner)
                    setVisible(true);
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void CPaletteWindow::relayout()
{
    for (const int id : m_aOrder)
        m_pGrid->removeWidget(m_Buttons[id]);
    int cell = 0;
    for (const int id : m_aOrder) {
        QToolButton* button = m_Buttons[id];
        if (m_Hidden.count(id) != 0)
            continue;
        m_pGrid->addWidget(button, cell / m_nColumns, cell % m_nColumns);
        ++cell;
    }
    adjustSize();
}
