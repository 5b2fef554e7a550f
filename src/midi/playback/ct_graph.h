#pragma once
// CGrCtGraph: one controller curve shown as a plot and redrawn with the
// mouse. It holds no window of its own: a live window (CGrCtGraphWindow)
// forwards its size, paint and mouse events to it, and the controller
// manager paints graphs that have no window into cached images.
//
// The plot fills the client area: x runs left to right over the curve's x
// range, values bottom to top over its value range. In bar mode every point
// is a vertical bar (velocity); otherwise the curve is a step line (tempo).
//
// The drawing is kept in a memory image of the client size; every change of
// the curve or of the ranges marks it not valid, and the next paint draws it
// again.

#include "midi/playback/ct_curve.h"
#include "platform/device_context.h"
#include "platform/rect.h"

#include <memory>
#include <vector>

class CPainterDC;

// What a graph asks of the window that shows it; a graph without one paints
// only when asked.
class IGraphWindow
{
public:
    virtual ~IGraphWindow() = default;
    // The drawing changed: the window repaints soon. (The window keeps the
    // mouse while a button is held, so a drag ends in it wherever it is let
    // go.)
    virtual void InvalidateGraph() = 0;
};

class CGrCtGraph
{
public:
    // The cursor of the plot (the arrow elsewhere).
    static constexpr int kPlotCursorId = 221;

    CGrCtGraph();
    virtual ~CGrCtGraph();
    CGrCtGraph(const CGrCtGraph&) = delete;
    CGrCtGraph& operator=(const CGrCtGraph&) = delete;

    // ---- The virtual slots ------------------------------------------------------
    // Fills the client with the window background and the plot with the plot
    // background; (x, y) is where the client's origin lies on `dc`.
    virtual void DrawBackground(CDC& dc, int x, int y);
    // Every x taken from the mouse passes through it.
    virtual double SnapX(double x) { return x; }
    // Makes this graph the current one of the process (the previous one is
    // redrawn).
    virtual void Activate(bool redraw);
    // Draws into the memory image when it is not valid or `force` is set,
    // then copies it to `dc` at (x, y); without a memory image, draws
    // straight onto `dc` there. A null `dc` only brings the image up to date.
    virtual void Paint(CDC* dc, int x, int y, bool force);
    // The clipboard format's id; 0 for a plain graph.
    virtual int GetClipboardFormat() { return 0; }
    // Copies the curve into every linked graph.
    virtual void Commit();
    // 0 when x is 0 and the value is the one recorded before; otherwise
    // records the value and returns 1.
    virtual int OnCursorMoved(bool inside, double x, bool valueInside, int value);

    // ---- Configuration -----------------------------------------------------------
    void SetValueLock(bool lock) { m_bValueLock = lock ? 1 : 0; }
    void SetBarMode(bool bars) { m_bBarMode = bars ? 1 : 0; }
    void SetXEditMode(bool replace) { m_bXEditMode = replace ? 1 : 0; }
    void SetAutoSize(bool autoSize) { m_bAutoSize = autoSize ? 1 : 0; }
    void SetValueScale(int pixels, double perStep, double top);
    void SetXScale(int pixels, double perStep, double origin);
    void SetColours(COLORREF window, COLORREF curve, COLORREF plot);
    CGrCtCurve& Curve() { return m_Curve; }
    const CGrCtCurve& Curve() const { return m_Curve; }
    bool IsModified() const { return m_Curve.m_bModified; }
    void SetModified(bool modified) { m_Curve.m_bModified = modified; }

    // ---- Size and mapping --------------------------------------------------------
    // The create message: the plot becomes the client, which counts as created.
    void Create(int width, int height);
    // The size message: the plot follows the size and the memory image is
    // made again at it (false when it could not be made; the graph then
    // draws straight onto the device it paints).
    bool Resize(int width, int height);
    bool IsCreated() const { return m_bCreated; }
    // Stores the plot and derives the visible ranges from it.
    void SetPlotRect(int left, int top, int right, int bottom);
    const LRect& PlotRect() const { return m_rcPlot; }
    LSize ClientSize() const { return {m_rcClient.Width(), m_rcClient.Height()}; }
    // 0 when the pixel lies outside the plot (edges inclusive); otherwise the
    // x and value there, clamped into the curve's ranges, and 1.
    int PixelToValue(int px, int py, double& x, int& value) const;
    // The pixel of (x, value); 1 when both lie inside the visible ranges,
    // otherwise the pixel lies just outside the plot on that side.
    int ValueToPixel(double x, int value, int& px, int& py) const;

    // ---- Editing -----------------------------------------------------------------
    // One step of a drag from the last drag position to (px, py).
    void DragEdit(int px, int py, bool shift);
    // The mouse: a move with or without a drag, the left button pressed and
    // released (client pixels). True from a move when the cursor mode
    // changed.
    bool MouseMove(int px, int py, bool shift);
    void ButtonDown(int px, int py, bool shift);
    void ButtonUp(int px, int py, bool shift);
    bool IsDragging() const { return m_bDragging; }
    // Whether the arrow (1) or the plot cursor (0) shows, for every graph.
    static int CursorMode();

    // ---- Links -------------------------------------------------------------------
    void LinkWith(CGrCtGraph& other);
    void Unlink(CGrCtGraph& other);
    // With links, the curve becomes a copy of the first link's.
    void SyncFromLink();
    const std::vector<CGrCtGraph*>& Links() const { return m_aLinks; }
    // 1 when a point at or after `index` has x rounding to `x`; `index`
    // then names it and `value` holds its value.
    int FindValueAtX(double x, int& value, int& index) const;

    // ---- The window ------------------------------------------------------------
    void SetWindow(IGraphWindow* window) { m_pWindow = window; }
    IGraphWindow* Window() const { return m_pWindow; }
    // The drawing changed: the image is not valid and the window repaints.
    void Invalidate();
    bool IsImageValid() const { return m_bImageValid; }
    // The memory image; null before the first size.
    const CPainterDC* Image() const { return m_pImage.get(); }
    // The current graph of the process; null when none.
    static CGrCtGraph* Current();

    // The visible ranges.
    double m_dVisibleXMin = 0.0;
    double m_dVisibleXMax = 0.0;
    double m_dVisibleValueMin = 0.0;
    double m_dVisibleValueMax = 0.0;

protected:
    void drawCurve(CDC& dc);
    // Drawing at the client's origin (x, y) of `dc`.
    void drawAll(CDC& dc, int x, int y);
    const LRect& client() const { return m_rcClient; }

    int m_bValueLock = 0;
    CGrCtCurve m_Curve;
    int m_nValuePixels = 1;
    double m_dValuePerStep = 100.0;
    double m_dTopValue = 0.0;
    int m_nXPixels = 1;
    double m_dXPerStep = 100.0;
    double m_dXOrigin = 0.0;
    COLORREF m_crWindow = RGB(200, 200, 200);
    COLORREF m_crCurve = RGB(0, 0, 180);
    COLORREF m_crPlot = RGB(176, 176, 176);
    int m_nPenWidth = 4;
    int m_nPointRadius = 2;
    int m_bBarMode = 0;
    int m_bAutoSize = 0;
    int m_bXEditMode = 0;

private:
    LRect m_rcPlot;
    LRect m_rcClient;
    std::unique_ptr<CPainterDC> m_pImage;
    bool m_bCreated = false;
    bool m_bImageValid = false;
    std::vector<CGrCtGraph*> m_aLinks;
    int m_nLastX = 0;
    int m_nLastY = 0;
    bool m_bDragging = false;
    int m_nRecordedValue = -1;
    IGraphWindow* m_pWindow = nullptr;
};
