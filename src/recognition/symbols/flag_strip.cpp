// Flags counted by the row projection of a strip beside the stem, for
// hymnal fonts whose flags lie close and solid: each run of rows with ink
// across a third of the strip that is not solid counts its flags by length.

#include "recognition/symbols/stem_flags.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>

namespace
{

// The head end of the stem is left out by S / 4.
constexpr int kStripHeadEndDivisor = 4;
// A row with ink over more than a third of the strip's width belongs to a group.
constexpr int kStripRowDivisor = 3;
// A group is longer than S / 8 and at most 3/4 solid (of its length x t1).
constexpr int kStripMinRunDivisor = 8;
constexpr int kStripSolidNumerator = 3;
constexpr int kStripSolidDenominator = 4;
// A group counts (length + S / 8) / (S / 4) flags.
constexpr int kStripFlagDivisor = 4;

} // namespace

int CountFlagsStrip(const CRecognitionPage& page, const LRect& stem, int direction, LRect& flags,
                    const CLocStaveParams& params)
{
    const int s = params.m_nStaffHeight;
    const int t1 = params.m_nT1;
    LRect strip{stem.right, stem.top, std::min(stem.right + t1, static_cast<int>(params.m_pPage->m_nWidth)),
                stem.bottom};
    if (direction == kFlagsFromTop)
        strip.bottom -= s / kStripHeadEndDivisor;
    else
        strip.top += s / kStripHeadEndDivisor;
    if (strip.IsEmpty() || s < kStripFlagDivisor)
        return 0;
    std::int16_t* rows = params.GetTrBuf(kHeadWindowBuffer);
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRectRows(page, HeadSRect(strip), min, max, mean, rows, PageRowRuns(page));
    const int n = strip.Height();
    const int level = strip.Width() / kStripRowDivisor;
    int count = 0;
    for (int i = 0; i < n;) {
        if (rows[i] <= level) {
            ++i;
            continue;
        }
        int j = i;
        int ink = 0;
        while (j < n && rows[j] > level)
            ink += rows[j++];
        const int length = j - i;
        if (length > s / kStripMinRunDivisor && kStripSolidDenominator * ink <= kStripSolidNumerator * length * t1) {
            count += (length + s / kStripMinRunDivisor) / (s / kStripFlagDivisor);
            UniteRect(flags, LRect{strip.left, strip.top + i, strip.right, strip.top + j});
        }
        i = j;
    }
    return std::min(count, kMostFlags);
}
