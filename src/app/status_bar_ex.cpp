/*
 * Turns a left press on a status bar pane into an action of the frame. mousePressEvent hands the
 * press to OnLButtonDown, which tries the panes in turn through hit; the first match acts through
 * the installed handlers, and a press no pane takes goes on to QStatusBar.
 */
#include "app/status_bar_ex.h"

#include "app/app_mode_flags.h"
#include "platform/message_box.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

CStatusBarEx::CStatusBarEx(QWidget* parent) : QStatusBar(parent) {}

void CStatusBarEx::AddPane(int id, QLabel* pane)
{
    addPermanentWidget(pane);
    // A second pane under the same id replaces the first here, but the first label stays in the
    // bar.
    m_aPanes[id] = pane;
}

QLabel* CStatusBarEx::Pane(int id) const
{
    const auto found = m_aPanes.find(id);
    return found != m_aPanes.end() ? found->second : nullptr;
}

bool CStatusBarEx::hit(int id, QPoint point) const
{
    const QLabel* pane = Pane(id);
    // A pane's geometry is in the bar's coordinates, as is the point; a hidden pane keeps its
    // rectangle, hence the visibility test.
    return pane != nullptr && pane->isEnabled() && pane->isVisible() &&
           pane->geometry().contains(point);
}

void CStatusBarEx::goTo(std::uint32_t bits)
{
    // The bits go first, so that they are set by the time the posted command runs.
    if (m_onSetModeBits)
        m_onSetModeBits(bits);
    if (m_onPostCommand)
        m_onPostCommand(ID_VIEW_GO_TO);
}

bool CStatusBarEx::OnLButtonDown(QPoint point)
{
    if (hit(ID_PANE_PART, point)) {
        goTo(kModeGoToPart);
    } else if (hit(ID_PANE_PAGE, point)) {
        goTo(kModeGoToPage);
    } else if (hit(ID_PANE_COORDINATES, point)) {
        goTo(kModeGoToPart | kModeGoToPage);
    } else if (hit(ID_PANE_SIZE, point)) {
        // Sent rather than posted, because the result decides the fallback; with no send handler
        // the click counts as unhandled.
        const bool handled = m_onSendCommand && m_onSendCommand(ID_PAGE_SETUP);
        if (!handled && m_onPostCommand)
            m_onPostCommand(ID_IMAGE_INFORMATION);
    } else if (hit(ID_PANE_ZOOM, point)) {
        showZoomMenu(point);
    } else {
        return false;
    }
    return true;
}

void CStatusBarEx::showZoomMenu(QPoint point)
{
    QMenu* menu = m_onFindZoomMenu ? m_onFindZoomMenu() : nullptr;
    const QPoint global = mapToGlobal(point);
    bool shown = false;
    if (menu != nullptr) {
        if (m_onPopup) {
            shown = m_onPopup(*menu, global);
        } else {
            // Its items' states are brought up to date as it opens.
            menu->exec(global);
            shown = true;
        }
    }
    if (!shown)
        platform::ShowMessage(IDS_CANT_FIND_MENU, 0, platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
}

void CStatusBarEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnLButtonDown(event->position().toPoint())) {
        event->accept();
        return;
    }
    QStatusBar::mousePressEvent(event);
}
