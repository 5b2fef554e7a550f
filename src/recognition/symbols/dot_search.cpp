// The dots right of a chord's heads: up to three in a row for each head,
// in a window beside the heads at the head's height (a head on a line may
// carry its dot in the space above or below it).

#include "recognition/symbols/loc_stem.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"

#include <algorithm>

namespace
{

// With u the head width: the window starts u / 5 right of the heads and is
// 3u / 2 wide; a dot is u / 5 to 3u / 5 + 1 across, and ends u / 5 short
// of the window's right edge.
constexpr int kDotGapDivisor = 5;
constexpr int kDotWindowNumerator = 3;
constexpr int kDotWindowDenominator = 2;
constexpr int kDotMaxNumerator = 3;
constexpr int kDotMaxDivisor = 5;
constexpr int kMostDots = 3;
// Past a dot found, the window reaches at least a head width (u) beyond
// it: LilyPond's second dot ends 1.5u past the heads at 300 dpi, past the
// first window's reach, and every double-dotted note read single-dotted.
constexpr int kNextDotReachHeads = 1;
// A head in a space above code 134 looks half its height higher, below
// code 128 half its height lower.
constexpr int kDotHighSpace = 134;
constexpr int kDotLowSpace = 128;

} // namespace

void CLocStem::FindDots(const CRecognitionPage& page, const CLocStaveParams& params)
{
    try {
        const int u = m_bFilled != 0 ? params.m_nHeadWidthA : params.m_nHeadWidthB;
        const int left = m_rcHeads.right + u / kDotGapDivisor;
        const int right = std::min(left + kDotWindowNumerator * u / kDotWindowDenominator,
                                   static_cast<int>(params.m_pPage->m_nWidth));
        std::int16_t* rows = params.GetTrBuf(kDotRowsTransferBuffer);
        std::int16_t* edges = params.GetTrBuf(kDotEdgesTransferBuffer);
        int floor = m_rcHeads.top - params.m_pStaff->LineSpacing;
        StaffBreakpoint atDots{};
        atDots.x = left;
        GetStaffLinesAt(atDots, *params.m_pStaff);
        const std::span<const int> lines(atDots.y, kStaffLineCount);
        const int thickness = params.m_pStaff->strokeBase / kStaffLineCount;
        for (int k = 0; k < m_nNotes; ++k) {
            CLocNote& note = m_pOrder[k] != nullptr ? *m_pOrder[k] : m_Note[k];
            const LRect& head = note.m_rcHead;
            const int h = head.Height();
            int top = head.top;
            int bottom = head.bottom;
            if (note.m_nPos % 2 == 0) {
                top = std::max(head.top - h / 2, floor);
                bottom = std::max(head.bottom + h / 2, floor);
            } else {
                if (note.m_nPos > kDotHighSpace)
                    top -= h / 2;
                if (note.m_nPos < kDotLowSpace)
                    bottom += h / 2;
            }
            top = std::max(0, top);
            bottom = std::min(static_cast<int>(params.m_pPage->m_nHeight), bottom);
            note.m_nDots = 0;
            note.m_rcDots = {};
            int reach = right;
            for (int from = left; note.m_nDots < kMostDots && from < reach && top < bottom;) {
                SRect window;
                SetSRect(window, from, top, reach, bottom);
                SRect found{};
                const int edge = FindDotInRect(page, window, rows, edges, u / kDotGapDivisor,
                                               kDotMaxNumerator * u / kDotMaxDivisor + 1, u / kDotGapDivisor, found);
                if (edge == 0)
                    break;
                if (DotCutAtAStaffLine(page, found, lines, thickness) || DotOnAStroke(page, found))
                    break;
                ++note.m_nDots;
                UniteRect(note.m_rcDots, LRect{found.left, found.top, found.right, found.bottom});
                from = edge + 1;
                reach = std::max(reach, std::min(edge + kNextDotReachHeads * u,
                                                 static_cast<int>(params.m_pPage->m_nWidth)));
            }
            if (note.m_nDots > 0)
                floor = note.m_rcDots.bottom;
        }
    } catch (const CLocExc&) {
        // A stave without its buffers finds no dots.
    }
}
