// RecognizeClefChange: clef changes inside a staff, before a barline.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/clef_candidates.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>

// Both rectangles span the whole gap and differ only in top and bottom, taken from the staff lines
// at its left and right ends. The returned height is the mean of the two unclipped staff heights
// plus half a unit: unit 10 with heights 40 and 42 gives 93 >> 1 = 46.
int GetGapStaffRects(const CRecognitionPage& page, const SRect& gap, SRect& atStart, SRect& atEnd)
{
    StaffLineSample l{gap.left, {}};
    StaffLineSample r{gap.right, {}};
    GetCurStaffLinesAt(page, l);
    GetCurStaffLinesAt(page, r);
    const int top0 = l.y[0];
    const int bottom0 = l.y[kStaffLineCount - 1];
    const int top1 = r.y[0];
    const int bottom1 = r.y[kStaffLineCount - 1];
    const auto clip = [&](SRect& out, int top, int bottom) {
        SetSRect(out, std::max<int>(gap.left, 0), std::max(top, 0),
                 std::min<int>(gap.right, page.Width()), std::min(bottom, page.Height()));
    };
    clip(atStart, top0, bottom0);
    clip(atEnd, top1, bottom1);
    return (page.RecUnit() + (bottom0 - top0) + (bottom1 - top1) + 1) >> 1;
}

int RecognizeClefChange(const CRecognitionPage& page, CLocalizer& localizer, const SRect& gap,
                        const SignWorkBuffers& lists, int index)
{
    SRect r0;
    SRect r1;
    const int h = GetGapStaffRects(page, gap, r0, r1);
    SRect window;
    // The window may reach 3/8 of h past the gap, 17 columns at h = 46, but its right edge stops
    // at the page width less one.
    const int right = std::min(gap.right + 3 * h / 8, page.Width() - 1);
    SetSRect(window, std::max<int>(r0.left, right - h), (r0.top + r1.top) / 2, right,
             (r0.bottom + r1.bottom) / 2);
    const ProjectionStats first = ProjectColumns(page, window, lists.m_Profile);
    // Trimmed back to the last column holding more than about a twentieth
    // of the staff height of ink.
    int last = first.count - 1;
    while (last >= 0 && lists.m_Profile[static_cast<std::size_t>(last)] <= (h + 10) / 20)
        --last;
    // The index last counts from the strip's left edge, so right must be set before left widens to
    // the gap's start. A blank strip leaves last at -1, and the window becomes what lies before
    // the strip.
    window.right = static_cast<std::int16_t>(window.left + last + 1);
    window.left = r0.left;
    if (window.right - window.left < 2)
        return 0;
    // An invalid list is passed as null, and HandOver then tells only the localizer.
    RectList staffClefs(lists.m_StaffBlock);
    ClefFinderInput in{page,
                       index,
                       r0,
                       r1,
                       window,
                       lists.m_Profile,
                       lists.m_Projection,
                       &localizer,
                       staffClefs.Valid() ? &staffClefs : nullptr};
    // The finders leave the projection as they find it: one serves the three.
    const ProjectionStats stats = ProjectColumns(page, window, lists.m_Profile);
    FindBassClefs(in, h, nullptr);
    FindTrebleClefs(in, stats.min, nullptr);
    FindCClefs(in, stats.min, nullptr);
    return 0;
}
