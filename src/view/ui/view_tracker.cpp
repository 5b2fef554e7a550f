/*
 * Keeps one rectangle and the state of the drag that reshapes it. HitTest turns a press into a
 * kind, BeginTrack or BeginDrag stores a kind with the press point, Offset applies each pointer
 * position to the sides the kind names, and EndTrack clears the kind. The sides may cross during a
 * drag, so hit testing and the outline and frame drawing work on an ordered copy.
 */
#include "view/ui/view_tracker.h"

void CTracker::SetRect(const LRect& rect)
{
    m_rect = rect;
    m_ptLast = {0, 0};
    m_nKind = kTrackNone;
}

int CTracker::BeginTrack(SPoint point, int kind, std::uint32_t value)
{
    m_rect = {point.x, point.y, point.x, point.y};
    m_nKind = kind == kTrackNone ? kTrackBottomRight : kind;
    m_ptLast = point;
    m_dwValue = value;
    return m_nKind;
}

int CTracker::BeginDrag(SPoint point, int hitCode, std::uint32_t value)
{
    if (hitCode == kTrackNone || hitCode > kTrackBottomLeft)
        return BeginTrack(point, hitCode, value);
    m_nKind = hitCode;
    // The first Offset measures from the press: a move pressed at (50, 50) and dragged to (53, 48)
    // shifts the rectangle by 3 and -2.
    m_ptLast = point;
    m_dwValue = value;
    return m_nKind;
}

int CTracker::HitTest(SPoint point) const
{
    if (m_nKind != kTrackNone)
        return m_nKind;
    const LRect r = NormalizedRect(m_rect);
    if (r.IsEmpty())
        return kTrackNone;
    auto inside = [&point](const LRect& box) {
        return point.x >= box.left && point.x < box.right && point.y >= box.top &&
               point.y < box.bottom;
    };
    const LRect grown{r.left - kTrackerBand, r.top - kTrackerBand, r.right + kTrackerBand,
                      r.bottom + kTrackerBand};
    if (!inside(grown))
        return kTrackNone;
    const LRect shrunk{r.left + kTrackerBand, r.top + kTrackerBand, r.right - kTrackerBand,
                       r.bottom - kTrackerBand};
    // By columns: a point on the shrunk left edge is in the left band, as
    // one on the shrunk right edge is in the right band.
    const bool above = point.y < shrunk.top;
    const bool below = point.y >= shrunk.bottom;
    // The right column is tested first, which decides rectangles narrower than two bands: for one
    // spanning 0 to 20 both ways the shrunk edges are 16 and 4, so (10, 10) answers top-right.
    if (point.x >= shrunk.right)
        return above ? kTrackTopRight : below ? kTrackBottomRight : kTrackRight;
    if (point.x <= shrunk.left)
        return above ? kTrackTopLeft : below ? kTrackBottomLeft : kTrackLeft;
    return above ? kTrackTop : below ? kTrackBottom : kTrackMove;
}

void CTracker::Offset(SPoint point)
{
    switch (m_nKind) {
    case kTrackMove:
        m_rect.left += point.x - m_ptLast.x;
        m_rect.right += point.x - m_ptLast.x;
        m_rect.top += point.y - m_ptLast.y;
        m_rect.bottom += point.y - m_ptLast.y;
        break;
    // An edge takes the pointer's coordinate outright, so one grabbed 10 pixels off jumps to the
    // pointer at the first step.
    case kTrackLeft: m_rect.left = point.x; break;
    case kTrackRight: m_rect.right = point.x; break;
    case kTrackTop: m_rect.top = point.y; break;
    case kTrackBottom: m_rect.bottom = point.y; break;
    case kTrackTopLeft:
        m_rect.left = point.x;
        m_rect.top = point.y;
        break;
    case kTrackBottomRight:
    case kTrackBottomRightToo:
        m_rect.right = point.x;
        m_rect.bottom = point.y;
        break;
    case kTrackTopRight:
        m_rect.right = point.x;
        m_rect.top = point.y;
        break;
    case kTrackBottomLeft:
        m_rect.left = point.x;
        m_rect.bottom = point.y;
        break;
    case kTrackFromAnchor: m_rect = {m_ptLast.x, m_ptLast.y, point.x, point.y}; break;
    default: return;
    }
    m_ptLast = point;
}

int CTracker::EndTrack(bool normalize)
{
    m_nKind = kTrackNone;
    if (!normalize)
        return 1;
    m_rect = NormalizedRect(m_rect);
    if (m_rect.right > m_rect.left && m_rect.bottom > m_rect.top)
        return 1;
    // A drag from (10, 10) to (10, 40) has no width and ends as the point (10, 10).
    m_rect = {m_rect.left, m_rect.top, m_rect.left, m_rect.top};
    return 0;
}

void CTracker::Draw(ITrackerCanvas& canvas) const
{
    // Tested for equality, since a rectangle pulled leftwards or upwards has crossed sides and
    // still has to show.
    if (m_rect.left == m_rect.right || m_rect.top == m_rect.bottom)
        return;
    canvas.InvertOutline(NormalizedRect(m_rect));
}

void CTracker::DrawFrame(ITrackerCanvas& canvas, const LRect* old) const
{
    if (old != nullptr && old->left != old->right && old->top != old->bottom)
        canvas.InvertDragFrame(NormalizedRect(*old));
    if (m_rect.left != m_rect.right && m_rect.top != m_rect.bottom)
        canvas.InvertDragFrame(NormalizedRect(m_rect));
}

void CTracker::DrawLine(ITrackerCanvas& canvas, int width, std::uint32_t colour) const
{
    // Passed with its sides unordered, because ordering them would tilt a line pulled up and to
    // the right the other way.
    canvas.InvertLine(m_rect, width, colour);
}
