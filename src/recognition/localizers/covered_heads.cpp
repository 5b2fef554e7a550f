// A head two stems both found, one overlapping the other's head: the stem
// that lies to the right of the other hands it over, so that one head of
// the page is not written twice.

#include "recognition/localizers/masking_steps.h"

#include "recognition/localizers/localizer.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>

namespace
{

// A head is covered when more than half of its area lies in another head.
constexpr int kCoveredShareDivisor = 2;

long long Area(const LRect& r)
{
    return static_cast<long long>(std::max(0, r.right - r.left)) * std::max(0, r.bottom - r.top);
}

long long Overlap(const LRect& a, const LRect& b)
{
    const LRect both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
    return Area(both);
}

bool Meet(const LRect& a, const LRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

int DropHeadsCoveredBy(CLocStem& stem, const CLocStem& other)
{
    int dropped = 0;
    for (int i = stem.m_nNotes - 1; i >= 0; --i) {
        const LRect& head = stem.GetNote(i).m_rcHead;
        const long long area = Area(head);
        for (int k = 0; k < other.m_nNotes; ++k)
            if (area > 0 && Overlap(head, other.GetNote(k).m_rcHead) * kCoveredShareDivisor > area) {
                stem.RemoveNote(i);
                ++dropped;
                break;
            }
    }
    if (dropped > 0) {
        stem.OrderNoteHeads();
        stem.UpdateBounds(1);
    }
    return dropped;
}

void DropCoveredHeads(CLocalizer& localizer)
{
    for (int s = 0; s < localizer.CountStaves(); ++s) {
        CLocStave& stave = localizer.StaveInUse(s);
        const int h = stave.m_Params.m_nStaffHeight;
        for (int q = 0; q < stave.GetStemCount(); ++q) {
            CLocStem& stem = stave.m_Stems[q];
            try {
                for (int r = q + 1; r < stave.GetStemCount(); ++r) {
                    const CLocStem& other = stave.m_Stems[r];
                    if (other.m_rcBounds.right < stem.m_rcBounds.left - h)
                        break;
                    if (Meet(stem.m_rcBounds, other.m_rcBounds))
                        DropHeadsCoveredBy(stem, other);
                }
            } catch (const CLocExc&) {
                // The comparisons of this stem end; the next stem follows.
            }
        }
    }
}
