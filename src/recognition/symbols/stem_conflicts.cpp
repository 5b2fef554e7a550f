// A stem against the signs of its neighbour: a stem line that is really a
// stroke of the neighbour's accidental, a flag read as hollow heads, and
// accidentals or dots two symbols both took.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

namespace
{

// A cut stem shorter than 3/4 of the staff height, (3H + 2) / 4, goes (pixels).
constexpr int kCutStemQuarters = 3;
// An accidental covers a head by an eighth of the staff height, (H + 4) / 8 (pixels).
constexpr int kAccOverHeadEighths = 1;
// A stem hides behind a flag within a third of the staff height right of it (pixels).
constexpr int kFlagNeighbourThirds = 1;
// Two accidentals are one when they overlap by H/8 across (pixels)...
constexpr int kSharedAccWidthDivisor = 8;
// ...and H/4 down (pixels).
constexpr int kSharedAccHeightDivisor = 4;

void DropAccidental(CLocNote& head)
{
    head.m_rcAcc = LRect{};
    head.m_nAcc = kNoAccidental;
    head.m_bAccLate = 0;
}

// `flagged`'s flag over `heads`' head group: 1 when a stem must go. The
// flag's own rectangle meeting the group counts as the stem line crossing
// it: the white a flag encloses beside its stem is read as a hollow head
// on a sliver of the same stem just right of it, whose group the line
// itself never crosses (the flagged chord was then lost to the sliver).
int FlagOverHeads(const CLocStem& flagged, CLocStem& heads, int staffHeight)
{
    if (flagged.m_nFlags <= 0 || heads.m_nNotes == 0 ||
        !(RectsMeet(flagged.m_rcStem, heads.m_rcHeads) || RectsMeet(flagged.m_rcFlag, heads.m_rcHeads)))
        return 0;
    const int gap = heads.m_rcStem.left - flagged.m_rcStem.right;
    if (flagged.m_bDown == heads.m_bDown && gap >= 0 && gap < kFlagNeighbourThirds * staffHeight / 3 &&
        heads.m_nRight == 0)
        return 1;
    bool removed = false;
    for (int k = heads.m_nNotes - 1; k >= 0; --k) {
        const CLocNote& head = heads.m_Note[static_cast<std::size_t>(k)];
        if (head.m_bFilled == 0 && RectsMeet(head.m_rcHead, flagged.m_rcFlag)) {
            heads.RemoveNote(k);
            removed = true;
        }
    }
    if (heads.m_nNotes == 0)
        return 1;
    if (removed)
        heads.UpdateBounds(1);
    return 0;
}

} // namespace

int CLocStem::TrimAtAccidentals(CLocStem& other, int& which, const CLocStaveParams& params)
{
    if (m_rcStem.left < other.m_rcStem.right && other.m_rcStem.left < m_rcStem.right)
        return 0;
    const bool thisLeft = m_rcStem.left < other.m_rcStem.left;
    CLocStem& left = thisLeft ? *this : other;
    CLocStem& right = thisLeft ? other : *this;
    which = thisLeft ? 1 : 0;
    const int h = params.m_nStaffHeight;
    const int shortest = (kCutStemQuarters * h + 2) / 4;
    const int overlap = (kAccOverHeadEighths * h + 4) / 8;

    for (int k = 0; k < right.m_nNotes; ++k) {
        CLocNote& theirs = right.m_Note[static_cast<std::size_t>(k)];
        if (theirs.m_nAcc == kNoAccidental || !RectsMeet(left.m_rcStem, theirs.m_rcAcc))
            continue;
        // An "accidental" on the left stem's flag is that flag beside its
        // stem, read as a flat's bowl and upright (an eighth before a
        // chord on an old engraving): the flagged chord stays whole and the
        // head loses the sign.
        if (left.m_nFlags > 0 && RectsMeet(left.m_rcFlag, theirs.m_rcAcc) &&
            !RectsMeet(left.m_rcHeads, theirs.m_rcAcc)) {
            DropAccidental(theirs);
            right.UpdateBounds(1);
            continue;
        }
        const LRect& acc = theirs.m_rcAcc;
        if (left.m_rcStem.top < acc.top)
            left.ShortenTo(left.m_rcStem.top, acc.top);
        else
            left.ShortenTo(acc.bottom, left.m_rcStem.bottom);
        if (left.m_rcStem.Height() < shortest)
            return 1;
        for (int j = left.m_nNotes - 1; j >= 0; --j) {
            const LRect common = IntersectRect(left.m_Note[static_cast<std::size_t>(j)].m_rcHead, acc);
            if (common.Width() >= overlap && common.Height() >= overlap)
                left.RemoveNote(j);
        }
        if (left.m_nNotes == 0)
            return 1;
        left.UpdateBounds(1);
    }
    return 0;
}

int CLocStem::DropHeadsUnderFlag(CLocStem& other, int& which, const CLocStaveParams& params)
{
    which = 0;
    if (FlagOverHeads(*this, other, params.m_nStaffHeight) != 0)
        return 1;
    which = 1;
    return FlagOverHeads(other, *this, params.m_nStaffHeight);
}

int CLocStem::DropSharedAccidentals(const CLocStem& other, const CLocStaveParams& params)
{
    const int minWidth = params.m_nStaffHeight / kSharedAccWidthDivisor;
    const int minHeight = params.m_nStaffHeight / kSharedAccHeightDivisor;
    bool dropped = false;
    for (int j = 0; j < other.m_nNotes; ++j) {
        const CLocNote& theirs = other.m_Note[static_cast<std::size_t>(j)];
        if (theirs.m_nAcc == kNoAccidental)
            continue;
        for (int k = 0; k < m_nNotes; ++k) {
            CLocNote& head = m_Note[static_cast<std::size_t>(k)];
            if (head.m_nAcc == kNoAccidental)
                continue;
            const LRect common = IntersectRect(head.m_rcAcc, theirs.m_rcAcc);
            if (!common.IsEmpty() && common.Width() >= minWidth && common.Height() >= minHeight) {
                DropAccidental(head);
                dropped = true;
            }
        }
    }
    if (dropped)
        UpdateBounds(1);
    return dropped ? 1 : 0;
}

int CLocStem::DropAccidentalsIn(const LRect& rect, int& close)
{
    bool dropped = false;
    for (int k = 0; k < m_nNotes; ++k) {
        CLocNote& head = m_Note[static_cast<std::size_t>(k)];
        if (head.m_nAcc == kNoAccidental || !RectsMeet(head.m_rcAcc, rect))
            continue;
        // An accidental that close to its head is the head's own.
        if (head.m_rcHead.left - head.m_rcAcc.right < head.m_rcHead.Width()) {
            close = 1;
            return 1;
        }
        DropAccidental(head);
        dropped = true;
    }
    if (dropped)
        UpdateBounds(1);
    return dropped ? 1 : 0;
}
