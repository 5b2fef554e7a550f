#pragma once
// CMiniConsoleBar: the main frame's "Mini Console" play bar: Jump to the
// beginning, Stop, Play/Pause (Record stays hidden) and a spring-loaded
// tempo slider that scales the tempo while it is held off the centre and
// springs back when released. It shows the current MIDI document's
// transport state and is enabled while a MIDI document can play. Wide
// (slider beside the buttons) when docked across, narrow (slider below)
// when docked upright; floating, its bottom edge dragged sets the layout by
// the height dragged to.

#include <QSize>
#include <QWidget>
#include <array>

class CMCScrollBar;
class CStateBitmapButton;

enum MiniConsoleId : int {
    kIdMiniJump = 1171,
    kIdMiniStop = 1172,
    kIdMiniPlay = 1173,
    kIdMiniRecord = 1174,
    kIdMiniSlider = 1175,
};

// The layout request's flags.
enum BarLayoutFlag : int {
    kLayoutStretch = 0x01,
    kLayoutHorizontal = 0x02,
    kLayoutMruWidth = 0x04,
    kLayoutHorizontalDock = 0x08,
    kLayoutVerticalDock = 0x10,
    kLayoutLengthIsHeight = 0x20,
    kLayoutCommit = 0x40,
};

class CMiniConsoleBar : public QWidget
{
public:
    explicit CMiniConsoleBar(QWidget* parent);
    ~CMiniConsoleBar() override;

    // Only code 12 (the transport state) is handled.
    int OnControlsNotify(int state, int code, int argument);
    void EnableControls(bool enable);
    bool IsEnabledControls() const { return m_bEnabled; }
    // The frame's layout request: the bar's size; the slider moves to the
    // chosen layout.
    QSize CalcDynamicLayout(int length, int mode);
    bool IsWide() const { return m_bWide; }
    QSize WideSize() const { return m_WideSize; }
    QSize NarrowSize() const { return m_NarrowSize; }
    int BackgroundHeight() const { return m_nH; }
    void OnButton(int id);
    void OnSliderScroll(int code, int position);

    CStateBitmapButton& Button(int id) const;
    CMCScrollBar& Slider() const { return *m_pSlider; }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyTransportState();
    // Floating: the toolbar that holds it is a window of its own.
    bool isFloating() const;
    bool onBottomEdge(const QPoint& at) const;
    // The height dragged to (the drag's start height plus the distance the
    // pointer went down) lays the bar out; the floating window follows.
    void dragHeightTo(int globalY);

    int m_nW = 0;
    int m_nH = 0;
    QRect m_rcWideSlider;
    QRect m_rcNarrowSlider;
    QSize m_WideSize;
    QSize m_NarrowSize;
    bool m_bWide = true;
    // The pointer's screen row and the bar's height where a height drag
    // began; -1 while none goes on.
    int m_nDragFromY = -1;
    int m_nDragFromHeight = 0;
    bool m_bEnabled = true;
    std::array<CStateBitmapButton*, 4> m_apButtons{};
    CMCScrollBar* m_pSlider = nullptr;
};
