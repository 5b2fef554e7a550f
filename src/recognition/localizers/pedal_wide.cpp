// The wide pedal mark ("Ped."): its size, its distance, its place below
// the page's first top line, a widest row at its foot, its stem (when it
// has one) at the left, at most one gap between its letters, and its foot
// close under its left half.
#include "recognition/localizers/dynamics_ink.h"
#include "recognition/localizers/pedal_signs.h"

#include <algorithm>

using namespace dynamics_ink;

namespace
{

// Size in line spacings d.
constexpr double kWideMinWidth = 2.9;
constexpr double kWideMaxWidth = 3.8;
constexpr double kWideMinHeight = 1.62;
constexpr double kWideMaxHeight = 2.3;
// The widest row holds at least 1.6 d less 3 pixels.
constexpr double kWideRowSpacings = 1.6;
constexpr int kWideRowSlack = 3; // pixels
// A row within 3 pixels of the widest lies in the bottom quarter.
constexpr int kWideNearRow = 3; // pixels
// Columns after the tallest stay at most 0.9 of the height, and at most
// half a line spacing once a gap has been met after it. A column above
// 0.9 of the height is the P's stem, which must stand in the first third.
// A mark with no such column has no stem to place: LilyPond's calligraphic
// Ped., whose tallest column (0.56 of the height) is the d's swash two
// thirds along, was refused for it, which lost every such Ped.
constexpr double kWideColumnShare = 0.9;
constexpr double kWideAfterGapSpacings = 0.5;
// The foot: at most 0.2 d of rows below the first row whose left white
// reaches past the middle.
constexpr double kWideFootSpacings = 0.2;

} // namespace

int CLocPedalWide::Localize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    const StaffRecord* own = m_pPage != nullptr ? StaffOf(*m_pPage, staff) : nullptr;
    if (own == nullptr)
        return -1;
    const CRecognitionPage& page = *m_pPage;
    const double d = own->LineSpacing;
    const int w = rect.Width();
    const int h = rect.Height();
    if (w < kWideMinWidth * d || h < kWideMinHeight * d || h > kWideMaxHeight * d || w > kWideMaxWidth * d)
        return -1;
    const int distance = Distance(features);
    if (distance > m_nLimit)
        return -1;
    const int xm = (rect.left + rect.right) / 2;
    const StaffRecord* first = StaffOf(page, 0);
    if (rect.bottom <= LinesAt(*first, xm).y[0] || rect.bottom <= LinesAt(*own, xm).y[0])
        return -1;

    const std::vector<int> rows = Rows(page, rect);
    const int widest = *std::max_element(rows.begin(), rows.end());
    if (widest < kWideRowSpacings * d - kWideRowSlack)
        return -1;
    bool footRow = false;
    for (int i = 3 * h / 4; i < h; ++i)
        if (rows[static_cast<std::size_t>(i)] >= widest - kWideNearRow)
            footRow = true;
    if (!footRow)
        return -1;

    const std::vector<int> columns = Columns(page, rect);
    const auto tallestAt = std::max_element(columns.begin(), columns.end());
    const int tallest = static_cast<int>(tallestAt - columns.begin());
    if (columns[static_cast<std::size_t>(tallest)] > kWideColumnShare * h && tallest >= w / 3)
        return -1;
    if (std::find(columns.begin(), columns.end(), 0) != columns.end()) {
        int gaps = 0;
        bool inGap = false;
        bool gapAfterTallest = false;
        for (int i = 0; i < w; ++i) {
            const int c = columns[static_cast<std::size_t>(i)];
            if (i == tallest)
                gaps = 0;
            if (c == 0) {
                if (!inGap && ++gaps > 1)
                    return -1;
                inGap = true;
                if (i > tallest)
                    gapAfterTallest = true;
                continue;
            }
            inGap = false;
            if (i > tallest && c > kWideColumnShare * h)
                return -1;
            if (gapAfterTallest && c > kWideAfterGapSpacings * d)
                return -1;
        }
    }

    int foot = rect.bottom;
    for (int y = rect.top + h / 3; y < rect.bottom; ++y) {
        const PageRun run = RowRunAt(page, rect.left, y);
        if (!run.black && run.end > xm) {
            foot = y;
            break;
        }
    }
    return rect.bottom - foot <= kWideFootSpacings * d ? distance : -1;
}
