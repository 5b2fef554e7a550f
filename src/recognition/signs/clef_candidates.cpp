/*
 * Turns column spans into clef rectangles and thins out rival candidates. In collecting mode one
 * candidate is pending at a time: overlapping ones compete, and one lying apart first pushes the
 * pending one out to the staff's list and the localizer. The last leaves only on a flush, which
 * the destructor also does, so the finder input must outlive the collector.
 */
#include "recognition/signs/clef_candidates.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/signs/sorted_rects.h"

#include <cstdlib>

namespace
{

// The staff counts as sloped when its top lines at the window's ends differ
// by more than this share of the height.
constexpr int kSlopeDivisor = 8;

} // namespace

SRect CandidateRect(const ClefFinderInput& in, int s, int e, int slopeHeight)
{
    const int w = in.window.right - in.window.left;
    int top = in.window.top;
    int bottom = in.window.bottom;
    // With slopeHeight 40, a 6-row difference exceeds 5, so s = 50 of w = 100 moves the top 3
    // rows.
    if (std::abs(in.end.top - in.start.top) > slopeHeight / kSlopeDivisor && w > 0) {
        top = in.start.top + (in.end.top - in.start.top) * s / w;
        bottom = in.start.bottom + (in.end.bottom - in.start.bottom) * s / w;
    }
    return SRect{static_cast<std::int16_t>(in.window.left + s), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(in.window.left + e + 1),
                 static_cast<std::int16_t>(bottom)};
}

bool CClefCollector::Offer(double score, const SRect& rect, int code)
{
    if (score <= kClefCollectScore)
        return false;
    if (m_Score >= 0 && SRectsOverlapX(m_Rect, rect)) {
        // A lower score is dropped yet still returns true; an equal one replaces the pending
        // candidate.
        if (score < m_Score)
            return true;
    } else if (m_Score >= 0) {
        HandOver();
    }
    m_Score = score;
    m_Rect = rect;
    m_Code = code;
    return true;
}

void CClefCollector::Flush()
{
    if (m_Score >= 0)
        HandOver();
    m_Score = -1;
}

void CClefCollector::HandOver()
{
    if (m_In.staffClefs != nullptr)
        AddSortedRect(m_Rect, *m_In.staffClefs);
    if (m_In.localizer != nullptr)
        LocAddClef(*m_In.localizer, m_In.staff, &m_Rect, m_Code);
    m_Score = -1;
}

void OfferBest(ClefBest& best, double score, const SRect& rect, int kind)
{
    // On a tie the earlier candidate stays, unlike in Offer.
    if (score > best.score) {
        best.score = score;
        best.rect = rect;
        best.kind = kind;
    }
}
