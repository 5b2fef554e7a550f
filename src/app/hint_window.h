#pragma once
// Hint windows: modeless windows that show a picture with clickable key
// regions, a title, a Close button and a check box against showing the
// window again. The one the program has is the Step Time Recording Keyboard,
// whose keys send the step-time recorder the same commands as the number-pad
// keys themselves.

#include <QDialog>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QPushButton;

// A clickable region of the picture, in bitmap pixels (left and top inside,
// right and bottom outside), and the command a click on it gives.
struct KeyRegion {
    int left;
    int top;
    int right;
    int bottom;
    int commandId;
};

// A picture with key regions. A press on a region shows it pressed; the
// command is sent only when the button is released over the same region, so
// dragging off a key and releasing elsewhere sends nothing. The region under
// the mouse is drawn raised.
class CKeyRegionCtrl : public QWidget
{
public:
    explicit CKeyRegionCtrl(QWidget* parent = nullptr);

    void AddRegion(int left, int top, int right, int bottom, int commandId);
    // Loads bitmap `bitmapId` and records its size; false when there is none.
    bool LoadBitmap(int bitmapId);
    void SetNotify(std::function<void(int commandId)> notify) { m_fnNotify = std::move(notify); }

    // The first region, in the order added, that holds the point; -1 when none.
    int HitTest(QPoint point) const;
    const std::vector<KeyRegion>& Regions() const { return m_aRegions; }
    int BitmapWidth() const { return m_nWidth; }
    int BitmapHeight() const { return m_nHeight; }
    int PressedRegion() const { return m_nPressed; }
    int HoverRegion() const { return m_nHover; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<KeyRegion> m_aRegions;
    QPixmap m_bitmap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bPressedLook = false;
    int m_nPressed = -1;
    int m_nHover = -1;
    std::function<void(int)> m_fnNotify;
};

class CBitmapHintDlg : public QDialog
{
public:
    explicit CBitmapHintDlg(QWidget* parent = nullptr);
    ~CBitmapHintDlg() override;

    // Loads the title, the check-box text and the bitmap; only when all three
    // exist does it set up the window, fit it to the bitmap and, with `show`,
    // show it. Returns whether the window was set up.
    bool Create(int titleId, int checkTextId, int bitmapId, bool show);

    // The check box against showing the window again, as last read (when the
    // window was closed, or now).
    int CheckState();

    CKeyRegionCtrl* KeyPicture() const { return m_pPicture; }

protected:
    // A key click on the picture.
    virtual void OnNotify(int commandId);
    // Close, Escape and the close box hide the window; its owner destroys it.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* m_pCheck;
    CKeyRegionCtrl* m_pPicture;
    QPushButton* m_pClose;
    int m_nCheck = 0;
};

// Commands of the Step Time Recording Keyboard's keys.
inline constexpr int ID_STEPKEY_FIRST = 310;
inline constexpr int ID_STEPKEY_LAST = 327;

// The Step Time Recording Keyboard: created hidden; its owner places and
// shows it.
class CHintWnd : public CBitmapHintDlg
{
public:
    explicit CHintWnd(QWidget* parent = nullptr);

protected:
    void OnNotify(int commandId) override;
};

// For the step-time recording: when recording starts and Application flag
// 0x80 is set, makes the keyboard window, places it to the right of
// `console` (or, without one, at the bottom right of the main window), keeps
// it inside the desktop work area and shows it; otherwise returns null.
std::unique_ptr<CHintWnd> OpenStepTimeKeyboard(QWidget* console);

// When recording ends: clears Application flag 0x80 when the window's check
// box is ticked, and destroys the window.
void CloseStepTimeKeyboard(std::unique_ptr<CHintWnd>& window);
