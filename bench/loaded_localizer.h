#pragma once
// The dense piano page's stems in a localizer as the page driver leaves
// them before the links, for the benchmarks of the passes after it.

#include "stem_page.h"

#include "recognition/localizers/localizer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace stem_bench
{

// Every stave of the localizer given the parameters of its staff on the
// page, its two head thresholds from the staff's height at its middle
// breakpoint.
inline void SetStaveParams(CLocalizer& localizer, StemPage& page)
{
    const PageStaffTable& table = *page.page.StaffTable();
    for (int s = 0; s < table.Count; ++s) {
        const StaffRecord& staff = table.Staves[s];
        const StaffBreakpoint& middle = staff.Breaks[staff.BreakCount / 2];
        const int h = middle.y[kStaffLineCount - 1] - middle.y[0];
        localizer.GetStave(s).m_Params.Set(&staff, &page.page.Descriptor(), (h + 2) / 4 + (h + 16) / 32,
                                           (h + 8) / 16 + (h + 2) / 4, false);
    }
}

// A localizer holding the page's stems as the page driver leaves them
// before the links: every stave's stems, rightmost first, traced; the
// staves of each piano system linked.
inline std::unique_ptr<CLocalizer> LoadedLocalizer(StemPage& page)
{
    auto localizer = std::make_unique<CLocalizer>();
    SetStaveParams(*localizer, page);
    const PageStaffTable& table = *page.page.StaffTable();
    for (int s = 0; s < table.Count; ++s) {
        CLocStave& stave = localizer->GetStave(s);
        const std::vector<std::int16_t>& list = page.candidates[static_cast<std::size_t>(s)];
        std::vector<SRect> boxes;
        for (std::size_t k = 1; k + 3 < list.size(); k += 4)
            boxes.push_back({list[k], list[k + 1], list[k + 2], list[k + 3]});
        std::sort(boxes.begin(), boxes.end(), [](const SRect& a, const SRect& b) { return a.left > b.left; });
        std::vector<std::int16_t> candidates{static_cast<std::int16_t>(boxes.size())};
        for (const SRect& r : boxes)
            candidates.insert(candidates.end(), {r.left, r.top, r.right, r.bottom});
        stave.AddStemCandidates(page.page, page.buffers, candidates);
        localizer->GetStaveLinkFlags(s).m_bPrevInSystem = s % 2;
        localizer->GetStaveLinkFlags(s).m_bNextInSystem = 1 - s % 2;
    }
    return localizer;
}

} // namespace stem_bench
