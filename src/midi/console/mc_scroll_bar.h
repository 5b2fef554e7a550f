#pragma once
// CMCScrollBar: the console's scroll bar, drawn from bitmaps: a stretched
// track and a thumb that moves inside a travel rectangle. The bar holds its
// range and position itself and reports to its owner with the scroll codes
// (0 line up or left, 1 line down or right, 4 thumb position, 5 thumb
// track) and the position. Pressing beside the thumb steps once and then
// repeats (CAutoRepeat) until the thumb reaches the pointer.
//
// CLargeRangeScrollBar keeps a range beyond 16 bits by halving it until its
// end fits 0x7FFF; positions come back in whole ticks, a little rounded.

#include "midi/console/auto_repeat.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QPixmap;

enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

// The notification's first word: position << 16 | code.
constexpr std::uint32_t ScrollWord(int code, int position)
{
    return static_cast<std::uint32_t>(position) << 16 | static_cast<std::uint32_t>(code & 0xFFFF);
}

class CMCScrollBar : public QWidget
{
public:
    CMCScrollBar(QWidget* parent, int id, bool vertical = false);

    int GetDlgCtrlID() const { return m_nId; }
    void SetDlgCtrlID(int id) { m_nId = id; }
    bool IsVertical() const { return m_bVertical; }

    // Track and thumb are required; the travel is in the bar's client
    // co-ordinates (right and bottom exclusive). False when a bitmap asked
    // for is missing.
    bool SetBitmaps(int track, int thumb, const QRect& travel, int trackMask = 0, int thumbMask = 0,
                    int disabledTrack = 0, int disabledThumb = 0);
    // Returns the previous position.
    virtual int SetPos(int position, bool redraw = true);
    virtual int GetPos() const { return m_nPos; }
    virtual void GetRange(int& minimum, int& maximum) const;
    // The thumb stays until SetPos.
    virtual void SetRange(int minimum, int maximum, bool redraw = true);

    QRect ThumbRect() const { return m_rcThumb; }
    QRect Travel() const { return m_rcTravel; }
    bool IsDragging() const { return m_bDragging; }
    CAutoRepeat& Repeater() { return m_Repeater; }

    // Where the thumb starts for a position, and the position of a thumb
    // start: a, b the travel's ends, t the thumb's length.
    static int ThumbStart(int a, int b, int t, int minimum, int maximum, int position);
    static int PositionAt(int a, int b, int t, int minimum, int maximum, int start);

    // The owner's scroll handler: (code, position).
    std::function<void(int code, int position)> m_fnScroll;
    std::optional<QColor> m_BackgroundBrush;
    QColor m_BackgroundColour = Qt::white;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The base range and position the bar draws.
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nPos = 0;

private:
    void notify(int code, int position);
    void placeThumb();
    int along(const QPoint& point) const { return m_bVertical ? point.y() : point.x(); }
    int travelStart() const { return m_bVertical ? m_rcTravel.top() : m_rcTravel.left(); }
    int travelEnd() const
    {
        return m_bVertical ? m_rcTravel.top() + m_rcTravel.height()
                           : m_rcTravel.left() + m_rcTravel.width();
    }
    int thumbLength() const { return m_bVertical ? m_ThumbSize.height() : m_ThumbSize.width(); }
    void setThumbStart(int start);
    int thumbStart() const { return m_bVertical ? m_rcThumb.top() : m_rcThumb.left(); }
    void repeatStep();

    int m_nId;
    bool m_bVertical;
    CAutoRepeat m_Repeater;
    bool m_bRepeatUp = false;
    QRect m_rcTravel;
    QRect m_rcThumb;
    QSize m_ThumbSize;
    int m_nGrab = 0;
    // The pointer along the bar, as the last press or move left it.
    int m_nPointer = 0;
    int m_nLastPos = 0;
    bool m_bDragging = false;
    const QPixmap* m_pTrack = nullptr;
    const QPixmap* m_pThumb = nullptr;
    const QPixmap* m_pTrackMask = nullptr;
    const QPixmap* m_pThumbMask = nullptr;
    const QPixmap* m_pDisabledTrack = nullptr;
    const QPixmap* m_pDisabledThumb = nullptr;
};

class CLargeRangeScrollBar : public CMCScrollBar
{
public:
    using CMCScrollBar::CMCScrollBar;

    int SetPos(int position, bool redraw = true) override;
    int GetPos() const override { return m_nPos << m_nShift; }
    void GetRange(int& minimum, int& maximum) const override;
    void SetRange(int minimum, int maximum, bool redraw = true) override;
    int GetShift() const { return m_nShift; }

private:
    int m_nShift = 0;
};
