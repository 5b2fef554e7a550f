#pragma once
// CZoomWnd: the Zoom Window, one small floating tool window for the whole
// program that shows a magnified part of a page around the point the user
// points at or clicks, either the scanned page image or the drawn score.
// It draws nothing itself: it keeps the score views that may feed it, most
// recent first, and asks the first that still exists to paint into it
// (CEMFView::OnZoomQuery and CEMFView::OnZoomPaint). Its options — what it
// shows, the magnification, whether it follows the mouse or clicks — form
// one flag word, stored in the settings with its rectangle when the program
// ends, and offered as its context menu and in the view's menu.

#include "images/image_wrapper.h"
#include "platform/rect.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class CEMFView;

// Option flags.
inline constexpr std::uint32_t kZoomMagnifyNormal = 0x1;
inline constexpr std::uint32_t kZoomMagnify2 = 0x2;
inline constexpr std::uint32_t kZoomMagnify3 = 0x4;
inline constexpr std::uint32_t kZoomShowImage = 0x100;
inline constexpr std::uint32_t kZoomShowScore = 0x200;
inline constexpr std::uint32_t kZoomSkipUpdate = 0x8000;
inline constexpr std::uint32_t kZoomFollowMouse = 0x10000;
inline constexpr std::uint32_t kZoomFollowClick = 0x20000;
// The page image, 3x, following the mouse.
inline constexpr std::uint32_t kZoomDefaultFlags = 65796;

// Settings: the window's rectangle and its flags.
inline constexpr int IDS_SETTING_ZOOMWNDFLAGS = 296;
inline constexpr int IDS_SETTING_ZOOMWNDRECT = 297;
inline constexpr int IDS_ZOOM_WINDOW_TITLE = 111;

// The view's commands for the Zoom Window: None, the two sources, the three
// magnifications, and Window > Zoom Window.
inline constexpr int ID_ZOOM_NONE = 282;
inline constexpr int ID_ZOOM_IMAGE = 283;
inline constexpr int ID_ZOOM_SCORE = 284;
inline constexpr int ID_ZOOM_NORMAL = 285;
inline constexpr int ID_ZOOM_2X = 286;
inline constexpr int ID_ZOOM_3X = 287;
inline constexpr int ID_ZOOM_WINDOW = 288;

// One row of the option menu: the bits it clears and sets (none for a
// separator), the text's string id and the view's command (0 for none).
struct ZoomOptionRow {
    std::uint32_t clear;
    std::uint32_t set;
    int textId;
    int viewCommand;
};
inline constexpr int kZoomOptionRows = 10;
extern const std::array<ZoomOptionRow, kZoomOptionRows> kZoomOptions;

// The rectangle moved inside `work`: left when it sticks out on the right,
// up at the bottom, right on the left, down at the top (in that order).
QRect KeepInsideWorkArea(QRect rect, const QRect& work);

class CZoomWnd final : public QWidget
{
public:
    static constexpr int kSources = 8;
    static constexpr int kDefaultSide = 256;

    // A hidden tool window owned by `owner` (the main window; null for a
    // window of its own), placed in `work` (the desktop's work area): the
    // stored rectangle or the 256-pixel square at its top-right corner;
    // the flags from the settings.
    CZoomWnd(QWidget* owner, const QRect& work);
    // Saves the rectangle and the flags.
    ~CZoomWnd() override;

    // The program's Zoom Window, made with the first score view; null
    // before and after.
    static CZoomWnd* Get();
    // Makes it when there is none yet, owned by `owner`. Returns it.
    static CZoomWnd* Create(QWidget* owner);

    // ---- Sources ------------------------------------------------------------
    // Puts `view` first (unless it is already), moving the others back and
    // dropping the eighth. Returns the number of leading sources that exist.
    int AddSource(CEMFView* view);
    // Swaps `view` with the first; its former place, 8 when absent.
    int PromoteSource(CEMFView* view);
    // Takes `view` out, moving the later ones forward. Returns the count
    // as AddSource does.
    int RemoveSource(CEMFView* view);
    // The first source before the first empty slot whose view still
    // exists; null when none.
    CEMFView* FirstSource() const;

    // ---- Options ------------------------------------------------------------
    std::uint32_t Flags() const { return m_dwFlags; }
    void SetFlags(std::uint32_t flags) { m_dwFlags = flags; }
    // 2 when the low byte is 2, 3 when it is 4, else 1.
    int GetMagnification() const;
    // The row's set bits that are on; 0 for a row outside 0..9.
    std::uint32_t IsOptionOn(int row) const;
    // The row whose view command it is; -1 when none.
    static int FindOptionByCommand(int command);
    // Clears the row's clear bits and sets its set bits; a visible window
    // is updated and repainted. Returns the row, -1 outside 0..9.
    int SetOption(int row);

    // ---- Painting -------------------------------------------------------------
    // Repaints the window about `point` (page units; none keeps the point
    // followed) with the prepared value; nothing (false) when the skip flag
    // was set (it is cleared) or the window is hidden.
    bool Update(const SPoint* point, bool prepared, bool erase);
    // The page image shown: loads page `tag` of `path` when they changed
    // (compared without regard to case) or nothing is held; an empty path
    // frees it. Returns whether an image was loaded.
    bool SetSource(const std::string& path, int tag);
    // The page image when it holds pixels, else null.
    CImage* GetLoadedImage();
    SPoint FollowedPoint() const { return m_ptFollowed; }
    bool Prepared() const { return m_bPrepared; }
    // How many paints were asked of a source.
    int PaintRequests() const { return m_nPaintRequests; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int countSources() const;

    std::array<QPointer<CEMFView>, kSources> m_apSources{};
    std::uint32_t m_dwFlags = kZoomDefaultFlags;
    std::string m_strPath;
    int m_nTag = 0;
    CImage m_Image;
    SPoint m_ptFollowed{};
    bool m_bPrepared = false;
    int m_nPaintRequests = 0;
};
