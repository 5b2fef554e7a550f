// The linking pass: links seeded from every stem's beam slots, the further
// stems a beam meets collected (across the staves of a system too), links
// that continue each other joined, trimmed to their stems and pruned, links
// sharing stems resolved to the outer line, the beam thickness unified over
// the page, and the beam written back into every linked stem.

#include "recognition/localizers/cross_links.h"

#include "recognition/localizers/localizer.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/loc_exceptions.h"

#include <algorithm>

namespace
{

// A slot's beam joins a link within H / 6 columns of the link's ends.
constexpr int kSeedReachDivisor = 6;
// A stem is collected within H / 4 columns of a link's ends.
constexpr int kCollectReachDivisor = 4;
// The gap a beam must bridge to a stem beside it is tested beyond
// max(4, (H + 10) / 20) columns.
constexpr int kMeetGapMin = 4;
constexpr int kMeetGapBias = 10;
constexpr int kMeetGapDivisor = 20;
// A stem reaching its beam through a gap may miss ink on a third of its rows.
constexpr int kMeetEmptyRowDivisor = 3;
// Collinear links join within one and a half beam thicknesses.
constexpr int kCollinearReachNumerator = 3;
constexpr int kCollinearReachDenominator = 2;
// A link lies within another when its stems reach within (H + 2) / 4 of it.
constexpr int kPartOfReachDivisor = 4;
// A link kept needs a width above (H + 2) / 3, or (H + 1) / 2 when it was
// seeded from a single stem.
constexpr int kPruneWidthDivisor = 3;
constexpr int kPruneSingleWidthDivisor = 2;
// Two links overlap within two beam thicknesses of B's start.
constexpr int kOverlapThicknesses = 2;
// Staves of one page share a beam thickness when their heights differ by
// less than a sixth.
constexpr int kSameHeightLow = 5;
constexpr int kSameHeightHigh = 7;
constexpr int kSameHeightDivisor = 6;
// A stave's thickness counts in the page's mean once measured twice.
constexpr int kMeasuredBeamWeight = 2;
// The beam height handed to a stem: (t + 2T + 1) / 3.
constexpr int kBeamHeightParts = 3;

// The transfer buffer of row projections.
constexpr int kProjectionBuffer = 4;

} // namespace

void CLocCrossLinkList::Sort()
{
    if (m_pPage == nullptr)
        return;
    const int staves = m_pLocalizer->CountStaves();
    for (int k = 0; k < staves; ++k) {
        CLocStave& stave = m_pLocalizer->StaveInUse(k);
        for (int s = 0; s < stave.GetStemCount(); ++s) {
            CLocStem& stem = stave.m_Stems[static_cast<std::size_t>(s)];
            if (stem.m_Beam[kStemTopEnd].m_bValid != 0 || stem.m_Beam[kStemBottomEnd].m_bValid != 0)
                AddStemBeams(stem, stave.m_Params, k, s);
        }
    }
    if (m_aLinks.empty())
        return;
    CollectStems();
    MergeCollinear();
    TrimToStems();
    PruneLinks();
    UnifyBeamThickness();
    RefreshStemBeams();
    SetStemBeamEnds();
}

void CLocCrossLinkList::AddStemBeams(CLocStem& stem, const CLocStaveParams& params, int stave, int index)
{
    try {
        for (int e = kStemTopEnd; e <= kStemBottomEnd; ++e) {
            if (stem.m_Beam[static_cast<std::size_t>(e)].m_bValid == 0)
                continue;
            const CLocBeam& beam = stem.GetBeam(e);
            const int d = params.m_nStaffHeight / kSeedReachDivisor;
            int width = m_pPage->Width();
            if (params.m_pPage != nullptr)
                width = std::min(width, params.m_pPage->m_nWidth);
            const int limit = std::min(width - 1, std::max(beam.m_x1, stem.m_rcStem.right) + d);
            bool taken = false;
            for (int i = 0; i < GetLinkCount() && GetLink(i).m_x0 <= limit; ++i) {
                CLocCrossLink& link = GetLink(i);
                if (link.HoldsStem(stave, index))
                    break;
                // A merge whose entry is refused leaves the link widened.
                if (link.Merge(*m_pPage, beam, d, params) != 0 && link.AddEntry(stave, index, e) != 0) {
                    Reposition(i);
                    taken = true;
                    break;
                }
            }
            if (!taken)
                AddLink(beam, stave, index, e);
        }
    } catch (const CLocExc&) {
        // The stem's slots are left out.
    }
}

int CLocCrossLink::MeetsStem(const CRecognitionPage& page, const LRect& stem, int tol, int& end,
                             const CLocStaveParams& params) const
{
    if (stem.left > m_x1 + tol || stem.right < m_x0 - tol)
        return 0;
    const int h = params.m_nStaffHeight;
    const int t = m_nStep;
    const int xm = (stem.left + stem.right + 1) / 2;
    const int yb = GetYAt(xm);
    const int g = std::max(kMeetGapMin, (h + kMeetGapBias) / kMeetGapDivisor);

    // A stem beside the beam must be reached across ink.
    LRect gap{};
    bool testGap = false;
    if (stem.left > m_x1 + g) {
        gap = {m_x1 + 1, std::min(m_y1, yb), stem.left - 1, std::max(m_y1, yb) + t};
        testGap = true;
    } else if (stem.right < m_x0 - g) {
        gap = {stem.right + 1, std::min(m_y0, yb), m_x0 - 1, std::max(m_y0, yb) + t};
        testGap = true;
    }
    if (testGap) {
        if (gap.top > gap.bottom)
            std::swap(gap.top, gap.bottom);
        params.ClampToPage(gap);
        if (!IsRectFilled(page, gap, params.GetTrBuf(kProjectionBuffer)))
            return 0;
    }

    const int a = (t + 1) / 2;
    const int b = stem.bottom - stem.top < h ? 2 * a : a;
    const int bandTop = std::min(yb, yb + t);
    const int bandBottom = std::max(yb, yb + t);
    if (yb - a <= stem.top && stem.top <= yb + t + b) {
        end = kStemTopEnd;
    } else if (yb - b <= stem.bottom && stem.bottom <= yb + t + a) {
        end = kStemBottomEnd;
    } else if (stem.top < bandTop && stem.bottom > bandBottom) {
        // The beam crosses the stem: the end nearer the beam's middle.
        end = (yb + t / 2) - stem.top >= stem.bottom - t / 2 - yb ? kStemBottomEnd : kStemTopEnd;
    } else {
        if (stem.top > yb + h || stem.bottom < yb - h)
            return 0;
        // The stem must reach the beam through a gap that is mostly ink.
        LRect rows{stem.left, 0, stem.right, 0};
        if (yb < stem.top) {
            rows.top = yb;
            rows.bottom = stem.top;
            end = kStemTopEnd;
        } else {
            rows.top = stem.bottom;
            rows.bottom = yb;
            end = kStemBottomEnd;
        }
        params.ClampToPage(rows);
        const int height = std::max(0, rows.bottom - rows.top);
        const int allowed = std::max(b, (height + 2) / kMeetEmptyRowDivisor);
        std::int16_t* buffer = params.GetTrBuf(kProjectionBuffer);
        std::fill(buffer, buffer + height, std::int16_t{0});
        const SRect srows{static_cast<std::int16_t>(rows.left), static_cast<std::int16_t>(rows.top),
                          static_cast<std::int16_t>(rows.right), static_cast<std::int16_t>(rows.bottom)};
        int min = 0;
        int max = 0;
        int mean = 0;
        ProjectRectRows(page, srows, min, max, mean, buffer, PageRowRuns(page));
        if (std::count(buffer, buffer + height, std::int16_t{0}) > allowed)
            return 0;
    }

    if (stem.top <= bandBottom && stem.bottom >= bandTop && stem.right >= m_x0 && stem.left <= m_x1)
        return 1;
    bool top = false;
    bool bottom = false;
    for (int i = 0; i < m_nStems; ++i)
        (m_aEntries[static_cast<std::size_t>(i)].m_nEnd == kStemTopEnd ? top : bottom) = true;
    if (top && bottom)
        return 1;
    const int asked = top ? kStemTopEnd : kStemBottomEnd;
    return end == asked ? 1 : 0;
}

void CLocCrossLinkList::CollectStems()
{
    for (CLocCrossLink& link : m_aLinks)
        link.m_nStemsBefore = link.m_nStems;
    const int links = GetLinkCount();
    const int staves = m_pLocalizer->CountStaves();
    for (int k = 0; k < staves; ++k) {
        CLocStave& stave = m_pLocalizer->StaveInUse(k);
        const int tol = stave.m_Params.m_nStaffHeight / kCollectReachDivisor;
        for (int s = 0; s < stave.GetStemCount(); ++s) {
            const LRect rect = stave.m_Stems[static_cast<std::size_t>(s)].m_rcStem;
            try {
                for (int i = 0; i < links; ++i) {
                    CLocCrossLink& link = GetLink(i);
                    if (rect.right < link.m_x0 - tol)
                        break;
                    if (link.HoldsStem(k, s))
                        continue;
                    int end = 0;
                    if (link.MeetsStem(*m_pPage, rect, tol, end, stave.m_Params) != 0)
                        link.AddEntry(k, s, end);
                }
            } catch (const CLocExc&) {
                // The stem is left out of the links.
            }
        }
    }
}

void CLocCrossLinkList::MergeCollinear()
{
    for (int i = 0; i + 1 < GetLinkCount(); ++i) {
        bool restart = true;
        while (restart) {
            restart = false;
            CLocCrossLink& a = GetLink(i);
            const CLocStaveParams& params = GetLinkParams(i);
            const int tol = (kCollinearReachNumerator * a.m_nStep + 1) / kCollinearReachDenominator;
            for (int j = i + 1; j < GetLinkCount(); ++j) {
                CLocCrossLink& b = GetLink(j);
                if (a.m_x1 + tol <= b.m_x0)
                    break;
                // A join whose system-position rule refuses stems of B would
                // drop them: the beam under stems found in two staves (their
                // heads across the gap) lost its own staff's stems to the
                // link the staff above read from its copies. Both links
                // stay; the copies settle their staff later, and the copy
                // that goes takes its entries with it.
                if (!a.TakesEveryStemOf(b))
                    continue;
                try {
                    if (a.Merge(*m_pPage, b, tol, params) != 0 || IsPartOf(a, b) != 0) {
                        a.MergeEntries(b);
                        DeleteLink(j);
                        restart = true;
                        break;
                    }
                } catch (const CLocExc&) {
                    // B is passed over.
                }
            }
        }
    }
}

int CLocCrossLinkList::IsPartOf(const CLocCrossLink& a, const CLocCrossLink& b) const
{
    if (a.m_x0 > b.m_x0 || b.m_x1 > a.m_x1)
        return 0;
    const int s = a.m_nStep + b.m_nStep;
    if (std::min(a.m_y0, a.m_y1) > std::max(b.m_y0, b.m_y1) + s ||
        std::min(b.m_y0, b.m_y1) > std::max(a.m_y0, a.m_y1) + s)
        return 0;
    const SPoint start{a.m_x0, a.m_y0};
    if (BeamGap({b.m_x0, b.m_y0}, start, a.m_dSlope) > s || BeamGap({b.m_x1, b.m_y1}, start, a.m_dSlope) > s)
        return 0;
    if (b.m_nStems < 1)
        return 0;
    const int q = (ParamsOf(b.GetEntry(0).m_nStave).m_nStaffHeight + 2) / kPartOfReachDivisor;
    for (int i = 0; i < a.m_nStems; ++i) {
        const LRect& rect = StemOf(a.GetEntry(i)).m_rcStem;
        if (rect.left < b.m_x1 + q && rect.right > b.m_x0 - q)
            return 1;
    }
    return 0;
}

void CLocCrossLinkList::TrimToStems()
{
    for (CLocCrossLink& link : m_aLinks) {
        if (link.m_nStems < 1)
            continue;
        try {
            int lo = link.m_x1;
            int hi = link.m_x0;
            for (int i = 0; i < link.m_nStems; ++i) {
                const LRect& rect = StemOf(link.GetEntry(i)).m_rcStem;
                lo = std::min(lo, rect.left);
                hi = std::max(hi, rect.right);
            }
            lo = std::max(lo, link.m_x0);
            hi = std::min(hi, link.m_x1);
            if (lo != link.m_x0 || hi != link.m_x1)
                link.SetExtent(lo, hi);
        } catch (const CLocExc&) {
            // The link keeps its extent.
        }
    }
}

void CLocCrossLinkList::PruneLinks()
{
    for (int i = 0; i < GetLinkCount();) {
        bool keep = true;
        try {
            const CLocCrossLink& link = GetLink(i);
            const int h = GetLinkParams(i).m_nStaffHeight;
            const int limit =
                link.m_nStemsBefore > 1 ? (h + 2) / kPruneWidthDivisor : (h + 1) / kPruneSingleWidthDivisor;
            keep = link.m_nStems >= 2 && link.m_x1 - link.m_x0 > limit;
        } catch (const CLocExc&) {
            keep = true;
        }
        if (keep)
            ++i;
        else
            DeleteLink(i);
    }

    for (int i = 0; i + 1 < GetLinkCount();) {
        bool restart = false;
        for (int j = i + 1; j < GetLinkCount();) {
            CLocCrossLink& a = GetLink(i);
            CLocCrossLink& b = GetLink(j);
            if (a.m_x1 <= b.m_x0 - kOverlapThicknesses * b.m_nStep)
                break;
            int keepB = 0;
            int absorbed = 0;
            try {
                absorbed = AbsorbSharing(a, b, keepB);
            } catch (const CLocExc&) {
                absorbed = 0;
            }
            if (absorbed == 0) {
                ++j;
            } else if (keepB != 0) {
                DeleteLink(i);
                restart = true;
                break;
            } else {
                DeleteLink(j);
            }
        }
        if (!restart)
            ++i;
    }
}

int CLocCrossLinkList::AbsorbSharing(CLocCrossLink& a, CLocCrossLink& b, int& keepB)
{
    int shared = 0;
    bool bottom = false;
    for (int i = 0; i < a.m_nStems; ++i) {
        const CrossLinkEntry& e = a.m_aEntries[static_cast<std::size_t>(i)];
        shared += b.HasEntry(e.m_nStave, e.m_nStem, e.m_nEnd);
        bottom = bottom || e.m_nEnd == kStemBottomEnd;
    }
    if (shared == 0)
        return 0;
    for (int i = 0; i < b.m_nStems; ++i)
        bottom = bottom || b.m_aEntries[static_cast<std::size_t>(i)].m_nEnd == kStemBottomEnd;
    // The outermost line of a stack survives: the highest when every stem
    // is beamed at its top, else the lowest.
    const int yB = BeamYAt(a.m_x0, {b.m_x0, b.m_y0}, b.m_dSlope);
    keepB = (bottom && a.m_y0 < yB) || (!bottom && a.m_y0 > yB) ? 1 : 0;
    CLocCrossLink& kept = keepB != 0 ? b : a;
    const CLocCrossLink& dropped = keepB != 0 ? a : b;
    if (dropped.m_nStems > shared) {
        kept.BlendWith(dropped);
        kept.MergeEntries(dropped);
        ExtendToStems(kept);
    }
    return 1;
}

void CLocCrossLinkList::ExtendToStems(CLocCrossLink& link)
{
    if (link.m_nStems < 2)
        return;
    int lo = StemOf(link.GetEntry(0)).m_rcStem.left;
    int hi = StemOf(link.GetEntry(0)).m_rcStem.right;
    for (int i = 1; i < link.m_nStems; ++i) {
        const LRect& rect = StemOf(link.GetEntry(i)).m_rcStem;
        lo = std::min(lo, rect.left);
        hi = std::max(hi, rect.right);
    }
    if (link.m_x0 > lo) {
        link.m_y0 = link.GetYAt(lo);
        link.m_x0 = lo;
    }
    if (link.m_x1 < hi) {
        link.m_y1 = link.GetYAt(hi);
        link.m_x1 = hi;
    }
}

void CLocCrossLinkList::UnifyBeamThickness()
{
    const int staves = m_pLocalizer->CountStaves();
    if (staves == 0)
        return;
    const auto params = [this](int k) -> CLocStaveParams& {
        return m_pLocalizer->StaveInUse(k).m_Params;
    };
    const int h0 = params(0).m_nStaffHeight;
    const auto within = [](int h, int ref) {
        return (kSameHeightLow * ref + 3) / kSameHeightDivisor < h && h < (kSameHeightHigh * ref + 3) / kSameHeightDivisor;
    };
    for (int k = 1; k < staves; ++k) {
        const int h = params(k).m_nStaffHeight;
        if (!within(h, h0) || !within(h0, h))
            return;
    }
    int sum = 0;
    int n = 0;
    for (int k = 0; k < staves; ++k)
        if (params(k).m_nBeamWeight >= kMeasuredBeamWeight) {
            sum += params(k).m_nBeamThickness;
            ++n;
        }
    if (n == 0)
        return;
    const int mean = (sum + n / 2) / n;
    for (int k = 0; k < staves; ++k)
        params(k).ResetBeamThickness(mean);
}

void CLocCrossLinkList::RefreshStemBeams()
{
    for (const CLocCrossLink& link : m_aLinks)
        for (int i = 0; i < link.m_nStems; ++i) {
            const CrossLinkEntry& e = link.m_aEntries[static_cast<std::size_t>(i)];
            try {
                StemOf(e).RefreshBeam(ParamsOf(e.m_nStave), e.m_nEnd);
            } catch (const CLocExc&) {
                // The entry's beam keeps its count.
            }
        }
}

void CLocCrossLinkList::SetStemBeamEnds()
{
    for (int i = 0; i < GetLinkCount();) {
        CLocCrossLink& link = GetLink(i);
        link.SortEntries();
        link.UpdateSlope();
        for (int j = 0; j < link.m_nStems;) {
            const CrossLinkEntry e = link.m_aEntries[static_cast<std::size_t>(j)];
            try {
                CLocStem& stem = StemOf(e);
                const int expected = ParamsOf(e.m_nStave).m_nBeamThickness;
                const int h = (link.m_nStep + 2 * expected + 1) / kBeamHeightParts;
                const int y = link.GetYAt((stem.m_rcStem.left + stem.m_rcStem.right) / 2);
                if (stem.SetBeamEnd(y, link.m_x0, link.m_x1, h, link.m_dSlope, e.m_nEnd) == 0) {
                    link.RemoveEntry(j);
                    continue;
                }
            } catch (const CLocExc&) {
                // The entry stays as it is.
            }
            ++j;
        }
        if (link.m_nStems == 0)
            DeleteLink(i);
        else
            ++i;
    }
}

void CLocCrossLinkList::CountMinorityBeamLines(const CRecognitionPage& page)
{
    for (const CLocCrossLink& link : m_aLinks) {
        try {
            int stave = 0;
            int end = 0;
            link.GetMajority(stave, end);
            // A kneed beam (stems beamed at both ends) keeps its lowest
            // line (AbsorbSharing): the inner line of its stems beamed at
            // their top, whose further lines lie above it, however many
            // those stems are.
            const bool kneed =
                std::any_of(link.m_aEntries.begin(), link.m_aEntries.begin() + link.m_nStems,
                            [](const CrossLinkEntry& e) { return e.m_nEnd == kStemBottomEnd; });
            for (int i = 0; i < link.m_nStems; ++i) {
                const CrossLinkEntry& e = link.m_aEntries[static_cast<std::size_t>(i)];
                if (e.m_nEnd != end || (kneed && e.m_nEnd == kStemTopEnd))
                    StemOf(e).ExtendBeamStubs(page, e.m_nEnd, ParamsOf(e.m_nStave));
            }
        } catch (const CLocExc&) {
            // The link's stems keep their counts.
        }
    }
}
