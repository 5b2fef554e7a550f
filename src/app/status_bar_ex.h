#pragma once
// CStatusBarEx: the main frame's status bar, whose panes answer a click.
// The page and coordinates panes open Go To with the kind of target they
// stand for (the application's mode bits, which the Go To dialog reads);
// the size pane opens Page Setup, or Image Information when no score takes
// it; the zoom pane pops up the View > Zoom submenu at the click. A click on
// a disabled pane, or on none, is the status bar's own.
//
// What a click does outside the bar comes in through the handlers below, so
// that the frame installs the program's and tests their own.

#include <QStatusBar>

#include <cstdint>
#include <functional>
#include <map>

class QLabel;
class QMenu;

// The panes, by the ids of their sample texts.
inline constexpr int ID_PANE_ZOOM = 16;
inline constexpr int ID_PANE_COORDINATES = 17;
inline constexpr int ID_PANE_SIZE = 18;
inline constexpr int ID_PANE_PART = 21;
inline constexpr int ID_PANE_PAGE = 22;

// The commands a click reaches.
inline constexpr int ID_VIEW_GO_TO = 32876;
inline constexpr int ID_PAGE_SETUP = 32818;
inline constexpr int ID_IMAGE_INFORMATION = 32815;
// The first command of View > Zoom (8 %), by which the submenu is found.
inline constexpr int ID_ZOOM_FIRST = 270;
// "Can't find menu."
inline constexpr int IDS_CANT_FIND_MENU = 114;

class CStatusBarEx : public QStatusBar
{
public:
    explicit CStatusBarEx(QWidget* parent = nullptr);

    // Adds a pane known by `id` (one of ID_PANE_*).
    void AddPane(int id, QLabel* pane);
    QLabel* Pane(int id) const;

    // Sets bits of the application's run-time mode word.
    std::function<void(std::uint32_t bits)> m_onSetModeBits;
    // Posts a command to the frame (it runs after this click).
    std::function<void(int id)> m_onPostCommand;
    // Sends a command to the frame now; whether anything handled it.
    std::function<bool(int id)> m_onSendCommand;
    // The menu holding View > Zoom's commands; null when there is none.
    std::function<QMenu*()> m_onFindZoomMenu;
    // Shows the menu as a pop-up at a global point; false when it could
    // not be shown. Null pops it up and runs it.
    std::function<bool(QMenu& menu, QPoint global)> m_onPopup;

    // A left click at `point` (the bar's coordinates); true when a pane
    // took it.
    bool OnLButtonDown(QPoint point);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool hit(int id, QPoint point) const;
    void goTo(std::uint32_t bits);
    void showZoomMenu(QPoint point);

    std::map<int, QLabel*> m_aPanes;
};
