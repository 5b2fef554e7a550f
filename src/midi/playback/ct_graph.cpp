/*
 * Maps a curve to pixels, draws it through a cached image and edits it with the mouse. Sizing goes
 * through SetPlotRect, which derives the visible ranges that PixelToValue and ValueToPixel use in
 * opposite directions, so the curve's ranges and the scales have to be set first. A button press
 * starts a drag, DragEdit writes each step into the curve and invalidates the image, and the
 * release commits the result to the linked graphs. The cursor mode and the current graph are
 * shared by all graphs of the process.
 */
#include "ct_graph.h"

#include "platform/painter_dc.h"

#include <algorithm>
#include <cmath>

namespace
{

// The resolution of the memory image (any will do: it is copied 1:1).
constexpr int kImageDpi = 96;
// Auto size: pen width and point radius are a tenth of the smaller side,
// kept within 2..4 pixels.
constexpr int kAutoSizeDivisor = 10;
constexpr int kSmallestPen = 2;
constexpr int kLargestPen = 4;
// The x tolerance of a controller curve, stave units.
constexpr double kCurveTolerance = 1.0;

// Cursor mode shared by every graph: 0 inside a plot, 1 outside.
int g_nCursorMode = 1;
// Not owned; the destructor clears it when the graph it names goes away.
CGrCtGraph* g_pCurrent = nullptr;

// Lengths are compared as well, but flags and screen positions are not, so a point that only
// gained kPointEdited counts as unchanged.
bool samePoints(const std::vector<GraphPoint>& a, const std::vector<GraphPoint>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const GraphPoint& p, const GraphPoint& q) {
                          return p.x == q.x && p.value == q.value;
                      });
}

// Moves the drawing origin of `dc` by (x, y) for the life of the scope.
class COriginShift
{
public:
    // Logical (0, 0) in device units is the present origin, and the shift is added to it: an
    // origin of (10, 20) shifted by (5, 5) becomes (15, 25), and the destructor puts (10, 20)
    // back.
    COriginShift(CDC& dc, int x, int y) : m_dc(dc), m_Saved(dc.LPtoDP({0, 0}))
    {
        m_dc.SetViewportOrg(m_Saved.x + x, m_Saved.y + y);
    }
    ~COriginShift() { m_dc.SetViewportOrg(m_Saved.x, m_Saved.y); }
    // A copy would restore the origin a second time, at the end of its own life.
    COriginShift(const COriginShift&) = delete;
    COriginShift& operator=(const COriginShift&) = delete;

private:
    CDC& m_dc;
    SPoint m_Saved;
};

} // namespace

CGrCtGraph::CGrCtGraph()
{
    m_Curve.m_dTolerance = kCurveTolerance;
}

// The loop walks a copy of m_aLinks because Unlink erases from the member, which would invalidate
// the iterators of a loop over it.
CGrCtGraph::~CGrCtGraph()
{
    // A graph leaves the links of every graph it is linked with.
    for (CGrCtGraph* other : std::vector<CGrCtGraph*>(m_aLinks))
        Unlink(*other);
    // Without this, the next Activate could call Invalidate on a destroyed graph.
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
}

CGrCtGraph* CGrCtGraph::Current()
{
    return g_pCurrent;
}

int CGrCtGraph::CursorMode()
{
    return g_nCursorMode;
}

// The new scale shows only after the next SetPlotRect, and `top` is read there only until the
// graph counts as created. At least one pixel per step is kept because SetPlotRect divides by it.
void CGrCtGraph::SetValueScale(int pixels, double perStep, double top)
{
    m_nValuePixels = std::max(pixels, 1);
    m_dValuePerStep = perStep;
    m_dTopValue = top;
}

void CGrCtGraph::SetXScale(int pixels, double perStep, double origin)
{
    m_nXPixels = std::max(pixels, 1);
    m_dXPerStep = perStep;
    m_dXOrigin = origin;
}

void CGrCtGraph::SetColours(COLORREF window, COLORREF curve, COLORREF plot)
{
    m_crWindow = window;
    m_crCurve = curve;
    m_crPlot = plot;
    Invalidate();
}

// ---- Size and mapping --------------------------------------------------------------

void CGrCtGraph::Create(int width, int height)
{
    m_rcClient = {0, 0, width, height};
    // The created flag goes up only after this call, since SetPlotRect takes the visible maximum
    // from m_dTopValue while the flag is down.
    SetPlotRect(0, 0, width, height);
    m_bCreated = true;
}

bool CGrCtGraph::Resize(int width, int height)
{
    if (!m_bCreated)
        Create(width, height);
    m_rcClient = {0, 0, width, height};
    SetPlotRect(m_rcPlot.left, m_rcPlot.top, width, height);
    m_pImage = CPainterDC::CreateImageDC(width, height, kImageDpi);
    if (m_bAutoSize != 0) {
        // Sides below 30 pixels give 2, 30 to 39 give 3, and 40 or more give 4.
        int size = std::min(width, height) / kAutoSizeDivisor;
        if (size < 3)
            size = kSmallestPen;
        if (size > kLargestPen)
            size = kLargestPen;
        m_nPenWidth = size;
        m_nPointRadius = size;
    }
    // The new image holds no drawing yet, so the next Paint has to fill it.
    Invalidate();
    return m_pImage != nullptr;
}

// Fits the plot to whole value steps, then computes the visible ranges from the scales, limits
// them to the curve and writes the resulting scales back. The next call therefore starts from the
// fitted scales, not from those the setters gave.
void CGrCtGraph::SetPlotRect(int left, int top, int right, int bottom)
{
    // The height is cut to a multiple of the step: 103 pixels at 10 per step leave 100.
    bottom = top + ((bottom - top) / m_nValuePixels) * m_nValuePixels;
    bottom = std::max(bottom, top + 1);
    right = std::max(right, left + 1);
    m_rcPlot = {left, top, right, bottom};

    const int width = right - left;
    m_dVisibleXMin = m_dXOrigin;
    // Only whole steps count. A width of 400 at 4 pixels and 10 units per step shows 1000 units;
    // if the curve ends at 600, the range is cut to 600 and m_dXPerStep becomes 6.
    m_dVisibleXMax = m_dVisibleXMin + (width / m_nXPixels) * m_dXPerStep;
    m_dVisibleXMax = std::min(m_dVisibleXMax, m_Curve.m_dXMax);
    if (m_dVisibleXMax <= m_dVisibleXMin)
        m_dVisibleXMax = m_dVisibleXMin + m_Curve.m_dTolerance;
    m_dXPerStep = (m_dVisibleXMax - m_dVisibleXMin) / width * m_nXPixels;

    // The top value holds while the graph is being made; later the visible
    // maximum stays where it is.
    const int height = bottom - top;
    if (!m_bCreated)
        m_dVisibleValueMax = m_dTopValue;
    // Half a step is added so that the division rounds to the nearest step. With height 100, 10
    // pixels and 5 values per step and a maximum of 127, ten steps give a minimum of 77.
    m_dVisibleValueMin =
        m_dVisibleValueMax - ((m_nValuePixels / 2 + height) / m_nValuePixels) * m_dValuePerStep;
    m_dVisibleValueMin = std::max(m_dVisibleValueMin, static_cast<double>(m_Curve.m_nValueMin));
    // Keeps the value range from being empty, as both mappings divide by it or scale with it.
    if (m_dVisibleValueMin >= m_dVisibleValueMax)
        m_dVisibleValueMax = m_dVisibleValueMin + 1;
    m_dValuePerStep = (m_dVisibleValueMax - m_dVisibleValueMin) / height * m_nValuePixels;
    Invalidate();
}

int CGrCtGraph::PixelToValue(int px, int py, double& x, int& value) const
{
    const LRect& r = m_rcPlot;
    // On this return x and value are left untouched. DragEdit and MouseMove clamp the pixel first,
    // so they do not meet it.
    if (px < r.left || px > r.right || py < r.top || py > r.bottom)
        return 0;
    x = m_dVisibleXMin + (m_dVisibleXMax - m_dVisibleXMin) * (px - r.left) / (r.right - r.left);
    // The pixel y grows downward, so the distance is taken from the bottom. With values 0 to 100
    // on a plot from 0 to 200, y 50 gives 150 * 100 / 200 = 75.
    value = static_cast<int>(m_dVisibleValueMin + (m_dVisibleValueMax - m_dVisibleValueMin) *
                                                      (r.bottom - py) / (r.bottom - r.top) +
                             0.5);
    // std::clamp needs an upper bound not below the lower one; the inner std::max ensures that
    // even for reversed ranges.
    x = std::clamp(x, m_Curve.m_dXMin, std::max(m_Curve.m_dXMin, m_Curve.m_dXMax));
    value = std::clamp(value, m_Curve.m_nValueMin, std::max(m_Curve.m_nValueMin, m_Curve.m_nValueMax));
    return 1;
}

int CGrCtGraph::ValueToPixel(double x, int value, int& px, int& py) const
{
    const LRect& r = m_rcPlot;
    int inside = 1;
    if (x < m_dVisibleXMin) {
        // Two pen widths beyond the edge keep the stroke itself out of the plot, while a line
        // drawn to that pixel still runs up to the edge.
        px = r.left - 2 * m_nPenWidth;
        inside = 0;
    } else if (x > m_dVisibleXMax) {
        px = r.right + 2 * m_nPenWidth;
        inside = 0;
    } else {
        px = static_cast<int>((r.right - r.left) * (x - m_dVisibleXMin) /
                                  (m_dVisibleXMax - m_dVisibleXMin) +
                              r.left + 0.5);
    }
    if (value < m_dVisibleValueMin) {
        py = r.bottom + 2 * m_nPenWidth;
        inside = 0;
    } else if (value > m_dVisibleValueMax) {
        py = r.top - 2 * m_nPenWidth;
        inside = 0;
    } else {
        // The height is measured down from the top, rounded, then mirrored. On a plot from 0 to
        // 200 with values 0 to 100, 75 gives 150 and then y = 0 + 200 - 150 = 50, the inverse of
        // PixelToValue.
        py = r.top + r.bottom -
             static_cast<int>((value - m_dVisibleValueMin) * (r.bottom - r.top) /
                                  (m_dVisibleValueMax - m_dVisibleValueMin) +
                              r.top + 0.5);
    }
    return inside;
}

// ---- Painting -------------------------------------------------------------------

void CGrCtGraph::Invalidate()
{
    m_bImageValid = false;
    if (m_pWindow != nullptr)
        m_pWindow->InvalidateGraph();
}

void CGrCtGraph::DrawBackground(CDC& dc, int x, int y)
{
    LRect whole = m_rcClient;
    whole.Offset(x, y);
    dc.FillSolidRect(whole, m_crWindow);
    LRect plot = m_rcPlot;
    plot.Offset(x, y);
    dc.FillSolidRect(plot, m_crPlot);
}

void CGrCtGraph::drawAll(CDC& dc, int x, int y)
{
    // The background adds (x, y) itself, so it is drawn before the origin moves; inside the shift
    // the offset would count twice.
    DrawBackground(dc, x, y);
    if (!m_rcPlot.IsEmpty()) {
        const COriginShift shift(dc, x, y);
        drawCurve(dc);
    }
}

void CGrCtGraph::Paint(CDC* dc, int x, int y, bool force)
{
    if (m_pImage == nullptr) {
        if (dc != nullptr)
            drawAll(*dc, x, y);
        m_bImageValid = true;
        return;
    }
    if (!m_bImageValid || force) {
        drawAll(*m_pImage, 0, 0);
        m_bImageValid = true;
    }
    if (dc != nullptr)
        dc->BitBlt(x, y, m_rcClient.Width(), m_rcClient.Height(), *m_pImage, 0, 0, SRCCOPY);
}

void CGrCtGraph::drawCurve(CDC& dc)
{
    const LRect& r = m_rcPlot;
    // The visible maximum x maps to column r.right and the minimum value to row r.bottom, so the
    // clip is one pixel larger to take them in.
    const CClipScope clip(dc, {r.left, r.top, r.right + 1, r.bottom + 1});
    if (m_bBarMode != 0) {
        const int width = m_nPenWidth / 2 + 1;
        for (const GraphPoint& point : m_Curve.Points()) {
            // Ramp and marking points get no bar.
            if ((point.flags & kPointKindMask) != kPointKindUser)
                continue;
            // The points are sorted by x, so nothing further can be visible.
            if (point.x > m_dVisibleXMax)
                break;
            if (point.x < m_dVisibleXMin)
                continue;
            int px = 0;
            int py = 0;
            ValueToPixel(point.x, point.value, px, py);
            // A value below the visible minimum maps under the plot, where the bar would have its
            // top below its bottom.
            if (py > r.bottom)
                continue;
            // A bar at the value minimum has no height.
            const int left = px - width / 2;
            dc.FillSolidRect({left, py, left + width, r.bottom}, m_crCurve);
        }
        return;
    }
    const CPen pen{PS_SOLID, m_nPenWidth, m_crCurve};
    const CSelectObject<CPen> selected(dc, &pen);
    // The line starts at the value in force at the left edge, which may come from a point further
    // left or, with none there, from the start value.
    int value = m_Curve.ValueAt(m_dVisibleXMin, m_Curve.m_nStartValue);
    int px = 0;
    int py = 0;
    ValueToPixel(m_dVisibleXMin, value, px, py);
    dc.MoveTo(px, py);
    int previousY = py;
    for (const GraphPoint& point : m_Curve.Points()) {
        if (point.x < m_dVisibleXMin)
            continue;
        if (point.x > m_dVisibleXMax)
            break;
        ValueToPixel(point.x, point.value, px, py);
        if (px < r.left)
            continue;
        // First level at the old height up to the new x, then straight up or down: a value holds
        // until the next point.
        dc.LineTo(px, previousY);
        dc.LineTo(px, py);
        previousY = py;
    }
    // The last value holds to the right edge.
    dc.LineTo(r.right, previousY);
}

// ---- Editing --------------------------------------------------------------------

void CGrCtGraph::DragEdit(int px, int py, bool shift)
{
    const LRect& r = m_rcPlot;
    // A drag may leave the plot; clamping makes both PixelToValue calls below succeed.
    px = std::clamp(px, r.left, r.right);
    py = std::clamp(py, r.top, r.bottom);
    // The lock and Shift differing keeps the height where the drag started.
    if ((m_bValueLock != 0) != shift)
        py = m_nLastY;
    int xa = m_nLastX;
    int ya = m_nLastY;
    int xb = px;
    int yb = py;
    // The stroke is put in left to right order, each height staying with its x, because the range
    // calls and the column loop expect the smaller x first.
    if (xb < xa) {
        std::swap(xa, xb);
        std::swap(ya, yb);
    }
    double x0 = 0.0;
    double x1 = 0.0;
    int value0 = 0;
    int value1 = 0;
    PixelToValue(xa, ya, x0, value0);
    PixelToValue(xb, yb, x1, value1);

    // A step that leaves every point as it was is no edit.
    const bool wasModified = m_Curve.m_bModified;
    const std::vector<GraphPoint> before = m_Curve.Points();
    if (m_bXEditMode != 0) {
        x0 = SnapX(x0);
        x1 = SnapX(x1);
        m_Curve.RemoveRange(x0, x1);
        // Read after the removal, so it is the value coming in from the left of the stroke and not
        // one that the stroke replaces.
        const int h = m_Curve.ValueAt(x0, m_Curve.m_nStartValue);
        if (value0 != value1 && xa != xb) {
            int previous = h;
            for (int c = xa; c <= xb; ++c) {
                // The height on the straight line at this column: from (10, 50) to (20, 60),
                // column 15 gives 5 + 50 + 0.5, cut to 55.
                const int height =
                    static_cast<int>(static_cast<double>(c - xa) * (yb - ya) / (xb - xa) + ya + 0.5);
                double x = 0.0;
                int v = 0;
                PixelToValue(c, height, x, v);
                // A point is added only where the value changes. With 80 coming in, columns of 80,
                // 80 and 81 add one point, at the third.
                if (v != previous)
                    m_Curve.AddPoint(SnapX(x), v, kPointEdited);
                previous = v;
            }
        } else if (h != value0) {
            // A level stroke needs one point at its left end, and none if that value already holds
            // there.
            m_Curve.AddPoint(x0, value0, kPointEdited);
        }
    } else {
        m_Curve.SetValuesInRange(x0, x1, value0, value1);
    }
    // RemoveRange marks the curve modified even when the same points are then put back, hence the
    // comparison. A flag set before this step is kept, since it stands for earlier edits.
    if (!wasModified && samePoints(before, m_Curve.Points()))
        m_Curve.m_bModified = false;
    // The next step starts from the clamped and possibly locked position, so the steps of a drag
    // join without gaps.
    m_nLastX = px;
    m_nLastY = py;
    Invalidate();
}

bool CGrCtGraph::MouseMove(int px, int py, bool shift)
{
    const LRect& r = m_rcPlot;
    const int before = g_nCursorMode;
    if (m_bDragging) {
        DragEdit(px, py, shift);
    } else {
        const bool inPlot = px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
        // Not updated during a drag, so the plot cursor stays while the pointer is outside.
        g_nCursorMode = inPlot ? 0 : 1;
    }
    // The reported x and value belong to the nearest plot pixel; the two flags tell which
    // coordinate really lay inside.
    const int cx = std::clamp(px, r.left, r.right);
    const int cy = std::clamp(py, r.top, r.bottom);
    double x = 0.0;
    int value = 0;
    PixelToValue(cx, cy, x, value);
    OnCursorMoved(cx == px, x, cy == py, value);
    return before != g_nCursorMode;
}

void CGrCtGraph::ButtonDown(int px, int py, bool shift)
{
    // The mode comes from the last move without a drag, so a press counts only after a move has
    // found the pointer inside a plot.
    if (g_nCursorMode != 0)
        return;
    m_nLastX = px;
    m_nLastY = py;
    // Set before MouseMove, which edits only while dragging.
    m_bDragging = true;
    // A click alone edits one point.
    MouseMove(px, py, shift);
}

void CGrCtGraph::ButtonUp(int px, int py, bool shift)
{
    if (!m_bDragging)
        return;
    // Covers the stretch between the last move and the release.
    DragEdit(px, py, shift);
    m_bDragging = false;
    if (m_Curve.m_bModified)
        Commit();
}

int CGrCtGraph::OnCursorMoved(bool /*inside*/, double x, bool /*valueInside*/, int value)
{
    if (x == 0.0 && value == m_nRecordedValue)
        return 0;
    m_nRecordedValue = value;
    return 1;
}

void CGrCtGraph::Activate(bool redraw)
{
    CGrCtGraph* previous = g_pCurrent;
    // Set before the old graph is invalidated, so its window already sees the new one from
    // Current().
    g_pCurrent = this;
    if (redraw && previous != nullptr && previous != this)
        previous->Invalidate();
}

// ---- Links ----------------------------------------------------------------------

void CGrCtGraph::Commit()
{
    // Only direct links are updated. Calling Commit on them would come straight back, since links
    // run both ways. Each graph keeps its own x range, into which CopyFrom scales the points.
    for (CGrCtGraph* other : m_aLinks) {
        other->m_Curve.CopyFrom(m_Curve);
        other->Invalidate();
    }
}

void CGrCtGraph::LinkWith(CGrCtGraph& other)
{
    if (&other == this)
        return;
    // Each side is checked for itself, so linking twice adds no second entry and Commit copies
    // once per graph.
    if (std::find(m_aLinks.begin(), m_aLinks.end(), &other) == m_aLinks.end())
        m_aLinks.push_back(&other);
    if (std::find(other.m_aLinks.begin(), other.m_aLinks.end(), this) == other.m_aLinks.end())
        other.m_aLinks.push_back(this);
}

void CGrCtGraph::Unlink(CGrCtGraph& other)
{
    std::erase(m_aLinks, &other);
    std::erase(other.m_aLinks, this);
}

void CGrCtGraph::SyncFromLink()
{
    if (m_aLinks.empty())
        return;
    m_Curve.CopyFrom(m_aLinks.front()->m_Curve);
    Invalidate();
}

int CGrCtGraph::FindValueAtX(double x, int& value, int& index) const
{
    const auto& points = m_Curve.Points();
    // Both sides are rounded, so 11.6 matches a point at 12.4. `index` is also the start of the
    // search: pass the last hit plus one to find the next. With no match, `index` and `value` stay
    // as they were.
    const long wanted = std::lround(x);
    for (int i = std::max(index, 0); i < static_cast<int>(points.size()); ++i) {
        if (std::lround(points[i].x) == wanted) {
            index = i;
            value = points[i].value;
            return 1;
        }
    }
    return 0;
}
