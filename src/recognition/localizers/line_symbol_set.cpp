// The line-symbol set: its lists, the stave it scans and the geometry every
// step of the finder measures with.

#include "recognition/localizers/line_symbols.h"

#include "recognition/localizers/localizer.h"
#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cmath>

namespace
{

// The free band keeps a tenth of a line spacing off each staff (fraction of S).
constexpr double kBandMargin = 0.1;
// ExtendRun: a vertical run shorter than (2C) / 5 + 2 is still the line (pixels).
constexpr int kExtendLineRuns = 2;
constexpr int kExtendSlack = 2;
// ExtendRun, loose: gaps crossed at the left narrower than 3, right 5 (pixels).
constexpr int kLooseGapLeft = 3;
constexpr int kLooseGapRight = 5;
// IsThinRun: a column counts as thick above 0.8 T (fraction of T) ...
constexpr double kThickColumn = 0.8;
// ... and the run is thin while at most 0.4 of its columns are (fraction).
constexpr double kThickShare = 0.4;
// Values of each curve list handed to the curve writer (16-bit values).
constexpr std::size_t kCurveListValues = 500;

} // namespace

// Borders count as inside: a box ending at x = 10 meets one starting at x = 10.
bool LineRectsMeet(const LRect& a, const LRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

CLineSymbol::CLineSymbol(const CLineSymbol& other)
{
    *this = other;
}

// Copies everything but m_nWriteResult, which records how writing this very object went and
// decides whether it is retried. The members are listed by hand, so a new one must be added here
// or copies lose it.
CLineSymbol& CLineSymbol::operator=(const CLineSymbol& other)
{
    if (this == &other)
        return *this;
    const int result = m_nWriteResult;
    m_rect = other.m_rect;
    m_nStave = other.m_nStave;
    m_nSymbolId = other.m_nSymbolId;
    m_lineA = other.m_lineA;
    m_dLengthA = other.m_dLengthA;
    m_lineB = other.m_lineB;
    m_dLengthB = other.m_dLengthB;
    m_left = other.m_left;
    m_right = other.m_right;
    m_area = other.m_area;
    m_bOpensUpwards = other.m_bOpensUpwards;
    m_nWriteResult = result;
    return *this;
}

namespace
{
// Straight interpolation, which also extends past both ends. The offset is truncated towards zero:
// from (0, 10) to (20, 0), x = 5 gives -2.5, cut to -2, so row 8. A vertical segment returns its
// first row, as it would otherwise divide by zero.
int LineAt(const LineSegment& line, int x)
{
    if (line.a.x == line.b.x)
        return line.a.y;
    return line.a.y + static_cast<int>(static_cast<double>(line.b.y - line.a.y) * (x - line.a.x) /
                                       (line.b.x - line.a.x));
}
} // namespace

int CLineSymbol::UpperLineAt(int x) const
{
    return LineAt(m_lineA, x);
}

int CLineSymbol::LowerLineAt(int x) const
{
    return LineAt(m_lineB, x);
}

// The area runs from the curve's ends to the far side of its bow: a cup with ends at rows 50 and
// 54 and a box bottom of 62 covers 50 to 62. It does not follow later changes, so call this again
// once the ends, box or bend change.
void CLineSymbol::UpdateArea()
{
    if (m_bOpensUpwards != 0)
        m_area = {m_left.x, std::min(m_left.y, m_right.y), m_right.x, m_rect.bottom};
    else
        m_area = {m_left.x, m_rect.top, m_right.x, std::max(m_left.y, m_right.y)};
}

// Only box, symbol and stave are compared; two hairpins with different strokes in an equal box
// count as the same.
bool CLineSymbol::IsSame(const CLineSymbol& other) const
{
    return m_rect.left == other.m_rect.left && m_rect.top == other.m_rect.top && m_rect.right == other.m_rect.right &&
           m_rect.bottom == other.m_rect.bottom && m_nSymbolId == other.m_nSymbolId && m_nStave == other.m_nStave;
}

CLineSymbolSet::CLineSymbolSet()
{
    for (auto& list : m_curveLists) {
        list.assign(kCurveListValues, 0);
        RectList(list).Clear();
    }
}

CLineSymbolSet::~CLineSymbolSet()
{
    Clear();
}

void CLineSymbolSet::Clear()
{
    m_Curves.clear();
    m_Brackets.clear();
    m_Endings.clear();
    for (auto& list : m_curveLists)
        RectList(list).Clear();
    m_pPage = nullptr;
    m_pLocalizer = nullptr;
    m_pTable = nullptr;
    m_nStaveCount = 0;
}

CurveLists CLineSymbolSet::CurveListsView()
{
    return {m_curveLists[0], m_curveLists[1]};
}

const CLocStaveParams& CLineSymbolSet::StaveParams(int i) const
{
    return m_pLocalizer->GetStave(i).m_Params;
}

// Uses only the first breakpoint and the mean slope, with the offset truncated: row 100, slope
// 0.01 and 350 columns from XStart give 103.
int CLineSymbolSet::TopLineOf(const CLocStaveParams& params, int x)
{
    const StaffRecord& staff = *params.m_pStaff;
    return staff.Breaks[0].y[0] + static_cast<int>((x - staff.XStart) * params.m_dSlope);
}

LineUnits CLineSymbolSet::UnitsOf(const CLocStaveParams& params)
{
    LineUnits u;
    u.H = params.m_nStaffHeight;
    u.U = params.m_nHeadWidthB;
    u.T = params.m_nBeamThickness;
    u.S = params.m_pStaff->LineSpacing;
    u.C = params.m_pStaff->strokeBase;
    return u;
}

// Parameters, staff and units change together here. The line and band methods that take no stave
// read them, so load the stave before calling those.
void CLineSymbolSet::LoadStave(int i)
{
    m_nCurrentStave = i;
    m_Params = StaveParams(i);
    m_pStaff = m_Params.m_pStaff;
    m_Units = UnitsOf(m_Params);
}

int CLineSymbolSet::BottomLineAt(int x) const
{
    return TopLineAt(x) + m_Units.H;
}

// Gives the free rows on the side of the current stave where y lies; a y on the staff itself
// counts as above. With S = 10, a bottom line at 140 and the next top line at 240, y = 160 gives
// 141 to 239. Without a neighbouring stave the band ends at the page edge, with no margin.
void CLineSymbolSet::GetBand(int x, int y, int& low, int& high) const
{
    const int margin = static_cast<int>(kBandMargin * m_Units.S);
    if (y > BottomLineAt(x)) {
        low = BottomLineAt(x) + margin;
        if (m_nCurrentStave + 1 < m_nStaveCount)
            high = TopLineOf(StaveParams(m_nCurrentStave + 1), x) - margin;
        else
            high = Page().Height();
    } else {
        high = TopLineAt(x) - margin;
        if (m_nCurrentStave > 0) {
            const CLocStaveParams& above = StaveParams(m_nCurrentStave - 1);
            low = TopLineOf(above, x) + above.m_nStaffHeight + margin;
        } else {
            low = 0;
        }
    }
}

// Columns white at row y are left out of the mean, and each black one counts for at most T, so a
// crossing stem cannot dominate: T = 8 with runs of 4 and 30 gives (4 + 8) / 2 = 6. Without any
// ink the result is 0.
double CLineSymbolSet::MeanThickness(int left, int y, int right) const
{
    double sum = 0.0;
    int count = 0;
    for (int x = left; x < right; ++x) {
        const PageRun run = ColumnRunAt(Page(), x, y);
        if (!run.black)
            continue;
        sum += std::min(run.Width(), m_Units.T);
        ++count;
    }
    return count == 0 ? 0.0 : sum / count;
}

// Follows a thin line outwards from both ends of the run, changing rows as it slopes. Only left
// and right are changed. `top` receives the smallest of the starting row and the rows where the
// two ends stopped, not the highest row passed on the way.
void CLineSymbolSet::ExtendRun(LRect& run, bool loose, int* top) const
{
    const int limit = (kExtendLineRuns * m_Units.C) / 5 + kExtendSlack;
    int topRow = run.top;
    // One end at a time: `dir` -1 the left end, +1 the right end.
    for (int dir : {-1, 1}) {
        int row = run.top;
        bool moved = true;
        while (moved) {
            moved = false;
            const int x = dir < 0 ? run.left : run.right - 1;
            const PageRun column = ColumnRunAt(Page(), x, row);
            // Ink as tall as the limit is no longer the line alone and ends this side; C = 10
            // gives 20 / 5 + 2 = 6 rows.
            if (!column.black || column.Width() <= 0 || column.Width() >= limit)
                break;
            // Every row of the end column is tried and the one reaching farthest wins. Each
            // further pass needs a gain, so the loop ends.
            for (int y = column.start; y < column.end; ++y) {
                const PageRun r = RowRunAt(Page(), x, y);
                if (dir < 0) {
                    int newLeft = r.black ? r.start : run.left;
                    if (loose && newLeft >= run.left) {
                        const PageRun gap = RowRunAt(Page(), run.left - 1, y);
                        // Steps onto the first pixel beyond the gap: with the left end at 50 and
                        // white columns 48 and 49, the new end is 47. A gap touching the page edge
                        // has nothing beyond it and is not crossed.
                        if (!gap.black && gap.Width() < kLooseGapLeft && gap.start > 0)
                            newLeft = gap.start - 1;
                    }
                    if (newLeft < run.left) {
                        run.left = newLeft;
                        row = y;
                        moved = true;
                    }
                } else {
                    int newRight = r.black ? r.end : run.right;
                    if (loose && newRight <= run.right) {
                        const PageRun gap = RowRunAt(Page(), run.right, y);
                        if (!gap.black && gap.Width() < kLooseGapRight && gap.end < Page().Width())
                            newRight = gap.end + 1;
                    }
                    if (newRight > run.right) {
                        run.right = newRight;
                        row = y;
                        moved = true;
                    }
                }
            }
        }
        topRow = std::min(topRow, row);
    }
    if (top != nullptr)
        *top = topRow;
}

// With T = 10 and 20 columns, runs over 8 rows are thick; 8 such columns still pass (0.4), the
// ninth fails the run. White columns count in the width but not as thick, and an empty range is
// thin.
bool CLineSymbolSet::IsThinRun(int left, int right, int y) const
{
    if (right <= left)
        return true;
    const int thick = static_cast<int>(kThickColumn * m_Units.T);
    int count = 0;
    for (int x = left; x < right; ++x) {
        const PageRun run = ColumnRunThrough(x, y);
        // The share only grows: once over the limit the rest cannot bring it back.
        if (run.black && run.Width() > thick && static_cast<double>(++count) / (right - left) > kThickShare)
            return false;
    }
    return true;
}

// Keeps the last run read in each column, black or white, and reads the page again only when y
// leaves it. This holds only while the page image stays unchanged after Attach. Columns outside
// the table are read directly.
PageRun CLineSymbolSet::ColumnRunThrough(int x, int y) const
{
    if (x < 0 || x >= static_cast<int>(m_columnRuns.size()))
        return ColumnRunAt(Page(), x, y);
    PageRun& kept = m_columnRuns[static_cast<std::size_t>(x)];
    if (y < kept.start || y >= kept.end)
        kept = ColumnRunAt(Page(), x, y);
    return kept;
}
