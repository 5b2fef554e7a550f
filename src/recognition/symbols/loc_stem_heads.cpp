// The head operations of a stem record: ordering, removal by index, side and
// fill, the head and bound rectangles, head-only chords and the direction.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"

#include <algorithm>

// Keeps a stem's heads packed at the front of m_Note and derives the side counts, rectangles and
// direction from them. Ordering and side removal rely on left heads being stored before right
// ones. m_pOrder points into m_Note's slots, so after RemoveNote shifts them or AddHeadOnly fills
// one, OrderNoteHeads must run before m_pOrder is read. RemoveNote also leaves the rectangles
// alone; its caller refreshes them through UpdateBounds.
void CLocStem::OrderNoteHeads()
{
    m_nLeft = 0;
    m_nRight = 0;
    for (int k = 0; k < m_nNotes; ++k)
        ++(m_Note[k].m_bLeft != 0 ? m_nLeft : m_nRight);
    // Both groups run top to bottom, so a merge orders the chord.
    int left = 0;
    int right = m_nLeft;
    int out = 0;
    while (left < m_nLeft || right < m_nNotes) {
        // The greater m_nPos goes first and a tie takes the right head: left 6, 2 and right 4 give
        // 6, 4, 2.
        const bool takeRight =
            left >= m_nLeft || (right < m_nNotes && m_Note[right].m_nPos >= m_Note[left].m_nPos);
        m_pOrder[out++] = &m_Note[takeRight ? right++ : left++];
    }
    std::fill(m_pOrder.begin() + out, m_pOrder.end(), nullptr);
}

void CLocStem::RemoveNote(int i)
{
    if (i < 0 || i >= m_nNotes)
        throw CLocExc_BadNumNote(i);
    // Must precede the shift, which overwrites the slot whose side is read here.
    --(m_Note[i].m_bLeft != 0 ? m_nLeft : m_nRight);
    std::copy(m_Note.begin() + i + 1, m_Note.begin() + m_nNotes, m_Note.begin() + i);
    --m_nNotes;
    m_Note[m_nNotes].Reset();
}

void CLocStem::RemoveHeadsByFill(int hollow)
{
    const int filledToRemove = hollow != 0 ? 0 : 1;
    bool removed = false;
    // Runs backwards because RemoveNote closes the gap: only heads already tested move.
    for (int k = m_nNotes - 1; k >= 0; --k) {
        if ((m_Note[k].m_bFilled != 0 ? 1 : 0) == filledToRemove) {
            RemoveNote(k);
            removed = true;
        }
    }
    if (removed)
        UpdateBounds(1);
}

void CLocStem::RemoveSide(int side)
{
    const bool left = side == kStemLeftSide;
    const int count = left ? m_nLeft : m_nRight;
    if (count <= 0)
        return;
    const int remaining = m_nNotes - count;
    // Left heads fill the first slots, so the right ones slide down; removing the right side moves
    // nothing.
    if (left)
        std::copy(m_Note.begin() + count, m_Note.begin() + m_nNotes, m_Note.begin());
    for (int k = remaining; k < m_nNotes; ++k)
        m_Note[k].Reset();
    m_nNotes = remaining;
    (left ? m_nLeft : m_nRight) = 0;
    // One side alone is already top to bottom, so storage order serves without a merge.
    for (int k = 0; k < kStemNoteSlots; ++k)
        m_pOrder[k] = k < remaining ? &m_Note[k] : nullptr;
    if (remaining > 0)
        RecalcHeadRects();
    UpdateBounds(0);
}

void CLocStem::RecalcHeadRects()
{
    LRect heads{};
    for (int k = 0; k < m_nNotes; ++k)
        UniteRect(heads, m_Note[k].m_rcHead);
    LRect withAcc = heads;
    for (int k = 0; k < m_nNotes; ++k)
        if (m_Note[k].m_nAcc != kNoAccidental)
            UniteRect(withAcc, m_Note[k].m_rcAcc);
    m_rcHeads = heads;
    m_rcHeadsAcc = withAcc;
    // The bounds can only grow here; shrinking them takes UpdateBounds, which starts again from
    // the stem.
    m_rcBounds.left = std::min(m_rcBounds.left, withAcc.left);
    m_rcBounds.top = std::min(m_rcBounds.top, withAcc.top);
    m_rcBounds.right = std::max(m_rcBounds.right, withAcc.right);
    m_rcBounds.bottom = std::max(m_rcBounds.bottom, withAcc.bottom);
}

void CLocStem::UpdateBounds(int recalc)
{
    if (recalc != 0 && m_nNotes > 0)
        RecalcHeadRects();
    LRect bounds = m_rcStem;
    UniteRect(bounds, m_rcHeadsAcc);
    if (m_nDots > 0)
        bounds.right = std::max(bounds.right, m_xDotsRight);
    UniteRect(bounds, m_rcMark[0]);
    if (m_nFlags > 0)
        UniteRect(bounds, m_rcFlag);
    m_rcBounds = bounds;
}

void CLocStem::AddHeadOnly(int pos, const LRect& rect)
{
    if (m_nNotes < 0 || m_nNotes >= kStemNoteSlots)
        throw CLocExc_NoEmptyNote();
    m_Note[m_nNotes].InitFromRect(pos, rect);
    // The head is a right head (m_bLeft 0): counted so that the side counts
    // keep adding up to the heads.
    ++m_nRight;
    // The first head replaces the bounds, so no earlier extent is carried in.
    if (m_nNotes == 0)
        m_rcBounds = rect;
    else
        UniteRect(m_rcBounds, rect);
    ++m_nNotes;
    m_bHeadOnly = 1;
    m_rcHeads = m_rcBounds;
    m_rcStem = m_rcBounds;
    m_bValid = 1;
}

void CLocStem::DecideDirection()
{
    // True when the stem runs at least as far below the heads as above: stem 100 to 180 with heads
    // 105 to 125 compares 55 with 5.
    const bool headsLow = m_nRight > 0 &&
                          m_rcStem.bottom - m_rcHeads.bottom >= m_rcHeads.top - m_rcStem.top;
    // A beam at the top end outranks every other sign, even a beam at the bottom.
    m_bDown = !HasBeamAtEnd(kStemTopEnd) &&
                      (HasBeamAtEnd(kStemBottomEnd) || m_nLeft == 0 || headsLow)
                  ? 1
                  : 0;
}
