#include "view/ui/view_tracker.h"

#include <utility>

LRect NormalizedRect(const LRect& rect)
{
    LRect out = rect;
    if (out.left > out.right)
        std::swap(out.left, out.right);
    if (out.top > out.bottom)
        std::swap(out.top, out.bottom);
    return out;
}

void CTracker::SetRect(const LRect& rect)
{
    m_rect = rect;
    m_ptLast = {0, 0};
    m_nKind = kTrackNone;
}

int CTracker::BeginTrack(SPoint point, int kind)
{
    m_rect = {point.x, point.y, point.x, point.y};
    m_nKind = kind == kTrackNone ? kTrackBottomRight : kind;
    m_ptLast = point;
    return m_nKind;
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
    m_rect = {m_rect.left, m_rect.top, m_rect.left, m_rect.top};
    return 0;
}

void CTracker::Draw(ITrackerCanvas& canvas) const
{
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
