// A stem that carries two voices becomes two chords: the upper voice keeps
// the stem going up, the lower one goes down on a new stem.

#include "recognition/symbols/loc_stem.h"

#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// Stem beyond the heads at both ends for two voices: 3/8 of the staff height (pixels).
constexpr int kSplitReachEighths = 3;
// No position shared by two heads.
constexpr int kNoSharedPos = INT_MIN;

int CentreY(const LRect& r)
{
    return (r.top + r.bottom) / 2;
}

// Moves the bottom end's stub and beam records from `from` to `to`.
void MoveBottomEnd(CLocStem& from, CLocStem& to)
{
    to.m_End[kStemBottomEnd] = from.m_End[kStemBottomEnd];
    to.m_Beam[kStemBottomEnd] = from.m_Beam[kStemBottomEnd];
    from.m_End[kStemBottomEnd] = CLocStemEnd{};
    from.m_Beam[kStemBottomEnd].Reset();
}

// newStem reset and valid, with this stem's rectangle and copied mark.
void StartNewStem(const CLocStem& from, CLocStem& newStem)
{
    newStem.Reset();
    newStem.m_bValid = 1;
    newStem.m_bCopied = from.m_bCopied;
    newStem.m_rcStem = from.m_rcStem;
    newStem.m_rcBounds = from.m_rcStem;
}

// Moves every head `goes` picks from `from` to `to` (array order kept, so
// both keep left heads first, each side top to bottom), then sets the
// directions and orders both.
template <typename Pred> void MoveHeads(CLocStem& from, CLocStem& to, Pred goes)
{
    for (int k = 0; k < from.m_nNotes;) {
        if (!goes(from.m_Note[static_cast<std::size_t>(k)])) {
            ++k;
            continue;
        }
        if (to.m_nNotes >= kStemNoteSlots - 1)
            throw CLocExc_NoEmptyNote();
        to.m_Note[static_cast<std::size_t>(to.m_nNotes++)] = from.m_Note[static_cast<std::size_t>(k)];
        from.RemoveNote(k);
    }
    from.OrderNoteHeads();
    to.OrderNoteHeads();
    from.UpdateBounds(1);
    to.UpdateBounds(1);
    from.m_bDown = 0;
    to.m_bDown = 1;
}

} // namespace

int CLocStem::NeedsSplit(const CLocStaveParams& params) const
{
    if (m_nNotes < 2)
        return 0;
    if (HasBeamAtEnd(kStemTopEnd) && HasBeamAtEnd(kStemBottomEnd))
        return 1;
    const int reach = kSplitReachEighths * params.m_nStaffHeight / 8;
    return m_nLeft > 0 && m_nRight > 0 && m_rcHeads.top - m_rcStem.top >= reach &&
                   m_rcStem.bottom - m_rcHeads.bottom >= reach
               ? 1
               : 0;
}

void CLocStem::Split(const CRecognitionPage& page, CLocStem& newStem)
{
    bool anyFilled = false;
    bool anyHollow = false;
    for (int k = 0; k < m_nNotes; ++k)
        (m_Note[static_cast<std::size_t>(k)].m_bFilled != 0 ? anyFilled : anyHollow) = true;
    if (anyFilled && anyHollow) {
        SplitByFill(newStem);
        return;
    }

    std::vector<int> centres;
    for (int k = 0; k < m_nNotes; ++k)
        centres.push_back(CentreY(m_Note[static_cast<std::size_t>(k)].m_rcHead));
    int a = 0;
    int sharedPos = kNoSharedPos;
    for (int i = 0; i < m_nNotes && sharedPos == kNoSharedPos; ++i)
        for (int j = i + 1; j < m_nNotes; ++j)
            if (m_Note[static_cast<std::size_t>(i)].m_nPos == m_Note[static_cast<std::size_t>(j)].m_nPos) {
                sharedPos = m_Note[static_cast<std::size_t>(i)].m_nPos;
                a = (centres[static_cast<std::size_t>(i)] + centres[static_cast<std::size_t>(j)] + 1) / 2;
                break;
            }
    int first = -1;
    int last = -1;
    if (sharedPos == kNoSharedPos && !centres.empty()) {
        const auto [topCentre, bottomCentre] = std::minmax_element(centres.begin(), centres.end());
        if (FindStemBreak(page, 1, m_rcHeads.top, m_rcHeads.bottom, first, last) != 0) {
            a = (first + last) / 2;
            if (*topCentre > a)
                a = *topCentre + 1; // no head at or above the break: the top head stays
            else if (*bottomCentre <= a)
                a = *bottomCentre - 1; // every head at or above it: the bottom head goes
        } else if (centres.size() == 2) {
            a = (centres[0] + centres[1] + 1) / 2;
        } else {
            std::vector<int> sorted = centres;
            std::sort(sorted.begin(), sorted.end());
            std::size_t best = 0;
            for (std::size_t k = 1; k + 1 < sorted.size(); ++k)
                if (sorted[k + 1] - sorted[k] < sorted[best + 1] - sorted[best])
                    best = k;
            a = (sorted[best] + sorted[best + 1]) / 2;
        }
    }

    StartNewStem(*this, newStem);
    newStem.m_rcStem.top = a + 1;
    newStem.m_rcBounds = newStem.m_rcStem;
    m_rcStem.bottom = a;
    MoveBottomEnd(*this, newStem);
    MoveHeads(*this, newStem, [&](const CLocNote& head) {
        return CentreY(head.m_rcHead) > a || (head.m_nPos == sharedPos && head.m_bLeft == 0);
    });
}

void CLocStem::SplitByFill(CLocStem& newStem)
{
    int filledLeft = 0;
    int filledRight = 0;
    LRect filled{};
    LRect hollow{};
    int heightSum = 0;
    for (int k = 0; k < m_nNotes; ++k) {
        const CLocNote& head = m_Note[static_cast<std::size_t>(k)];
        heightSum += head.m_rcHead.Height();
        if (head.m_bFilled != 0) {
            ++(head.m_bLeft != 0 ? filledLeft : filledRight);
            UniteRect(filled, head.m_rcHead);
        } else {
            UniteRect(hollow, head.m_rcHead);
        }
    }
    if (filled.IsEmpty() || hollow.IsEmpty())
        return;
    const int n = (heightSum + m_nNotes / 2) / m_nNotes;

    int hollowGoes = 0;
    if (filledRight == 0 || filledLeft == m_nLeft)
        hollowGoes = 1;
    else if (filledLeft == 0 || filledRight == m_nRight)
        hollowGoes = 0;
    else
        hollowGoes = filled.bottom < hollow.bottom ? 1 : 0;
    const LRect& stays = hollowGoes != 0 ? filled : hollow;
    const LRect& goes = hollowGoes != 0 ? hollow : filled;

    StartNewStem(*this, newStem);
    m_rcStem.bottom = stays.bottom - n / 2;
    newStem.m_rcStem.top = goes.top + n / 2;
    newStem.m_rcBounds = newStem.m_rcStem;
    MoveBottomEnd(*this, newStem);
    const int fillThatGoes = hollowGoes != 0 ? 0 : 1;
    MoveHeads(*this, newStem, [&](const CLocNote& head) { return (head.m_bFilled != 0 ? 1 : 0) == fillThatGoes; });
}
