// The compact pedal mark (the release star): its size, its distance, a
// dense fill, its place below the page's first top line, ink in every row
// but at most one full row, and short vertical strokes through its middle row.
#include "recognition/localizers/dynamics_ink.h"
#include "recognition/localizers/pedal_signs.h"

#include <algorithm>

using namespace dynamics_ink;

namespace
{

// Width and height at least 0.7 line spacings d.
constexpr double kCompactMinSize = 0.7;
// At least this share of the box is black.
constexpr double kCompactMinFill = 0.4;
// Rows black across the whole box: none in the rule, which keeps a filled
// blob (a note head's middle rows) out; a scan runs two petals of the star
// together across its middle in one row, and the star was lost.
constexpr int kCompactFullRows = 1;
// A vertical run through the middle row is at most 2 d.
constexpr double kCompactMaxStrokeSpacings = 2.0;

} // namespace

int CLocPedalCompact::Localize(const LRect& rect, int staff, const ShapeFeatures& features) const
{
    const StaffRecord* own = m_pPage != nullptr ? StaffOf(*m_pPage, staff) : nullptr;
    if (own == nullptr)
        return -1;
    const CRecognitionPage& page = *m_pPage;
    const double d = own->LineSpacing;
    const int w = rect.Width();
    const int h = rect.Height();
    if (w < kCompactMinSize * d || h < kCompactMinSize * d)
        return -1;
    const int distance = Distance(features);
    if (distance > m_nLimit)
        return -1;
    if (static_cast<double>(features.area) / (static_cast<double>(w) * h) < kCompactMinFill)
        return -1;
    const int xm = (rect.left + rect.right) / 2;
    if (rect.bottom <= LinesAt(*StaffOf(page, 0), xm).y[0])
        return -1;
    int fullRows = 0;
    for (int c : Rows(page, rect))
        if (c == 0 || (c >= w && ++fullRows > kCompactFullRows))
            return -1;
    const int ym = (rect.top + rect.bottom) / 2;
    PageRun run = RowRunAt(page, rect.left, ym);
    if (!run.black)
        run = RowRunAt(page, run.end, ym);
    for (int x = run.start; run.black && x < run.end; ++x)
        if (ColumnRunAt(page, x, ym).Width() > kCompactMaxStrokeSpacings * d)
            return -1;
    return distance;
}
