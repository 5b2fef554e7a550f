// Trimming a dynamics candidate to the ink it holds: grown over the ink
// touching it, bounded by 4 line spacings, cut to its rows and columns
// with ink, and refused when it lies far outside the page's staves or is
// crossed by its staff's bottom line.
#include "recognition/localizers/dynamics_recognizer.h"

#include "recognition/localizers/dynamics_ink.h"

using namespace dynamics_ink;

namespace
{

// A mark grows to at most this many line spacings a side.
constexpr double kTrimLimitSpacings = 4.0;
// A mark lies at most this many line spacings above the first staff or
// below the last.
constexpr double kTrimStaffReachSpacings = 4.0;
// A row above whose first ink is narrower than this (line spacings) and
// stands alone ends the growth upwards (a stem or a stroke above the mark).
// The rule's 0.2 let a stem engraved 0.2 to 0.25 spacings thick (4 pixels
// at 16 and 20) lead the growth up through the note and the staff, and an
// f printed under a stem's end was lost; the narrowest top of a mark's
// letter is wider (an f's hook, 0.3).
constexpr double kTrimThinRowSpacings = 0.3;

// Row y holds ink, between `left` and `right`, touching the ink of its
// neighbour row `from` in the same column or a diagonal one.
bool InkTouches(const CRecognitionPage& page, int y, int from, int left, int right)
{
    for (int x = std::max(left, 0); x < std::min(right, page.Width());) {
        const PageRun run = RowRunAt(page, x, y);
        if (run.end <= x)
            break;
        if (run.black && RowCount(page, from, std::max(run.start - 1, left), std::min(run.end + 1, right)) > 0)
            return true;
        x = run.end;
    }
    return false;
}

// The lowest row of the upper half of `r` that holds ink under a row that
// holds ink, none of which touches the other's: the ink above is another
// mark's foot. -1 when there is none.
int RowBelowLooseInk(const CRecognitionPage& page, const LRect& r)
{
    int below = -1;
    for (int y = r.top + 1; y < r.top + (r.bottom - r.top) / 2; ++y)
        if (!RowEmpty(page, y - 1, r.left, r.right) && !RowEmpty(page, y, r.left, r.right) &&
            !InkTouches(page, y - 1, y, r.left, r.right))
            below = y;
    return below;
}

class Trimmer
{
public:
    Trimmer(const CRecognitionPage& page, LRect& r, double s) : m_page(page), m_r(r), m_s(s), m_limit(kTrimLimitSpacings * s) {}

    bool GrowRight()
    {
        while (m_r.right < m_page.Width() && !ColumnEmpty(m_page, m_r.right, m_r.top, m_r.bottom)) {
            if (m_r.right - m_r.left + 1 > m_limit)
                return false;
            ++m_r.right;
        }
        return true;
    }
    bool GrowLeft()
    {
        while (m_r.left > 0 && !ColumnEmpty(m_page, m_r.left - 1, m_r.top, m_r.bottom)) {
            if (m_r.right - m_r.left + 1 > m_limit)
                return false;
            --m_r.left;
        }
        return true;
    }
    bool GrowDown()
    {
        while (m_r.bottom < m_page.Height() && Continues(m_r.bottom, m_r.bottom - 1)) {
            if (m_r.bottom - m_r.top + 1 > m_limit)
                return false;
            ++m_r.bottom;
        }
        return true;
    }
    bool GrowUp()
    {
        while (m_r.top > 0 && Continues(m_r.top - 1, m_r.top)) {
            if (m_r.bottom - m_r.top + 1 > m_limit)
                return false;
            if (ThinRow(m_r.top - 1))
                break;
            --m_r.top;
        }
        return true;
    }

    bool Grow() { return GrowRight() && GrowLeft() && GrowDown() && GrowUp(); }

private:
    // Row y holds ink touching the ink of its neighbour row `from` (the
    // rectangle's edge row), the same column or a diagonal one: the mark
    // goes on there. Ink that merely begins in the next row (a pedal mark
    // printed right under the mark) is not the mark's.
    bool Continues(int y, int from) const { return InkTouches(m_page, y, from, m_r.left, m_r.right); }

    // The row's first ink from the left edge is a narrow run followed by
    // white up to the right edge.
    bool ThinRow(int y) const
    {
        PageRun run = RowRunAt(m_page, m_r.left, y);
        if (!run.black)
            run = RowRunAt(m_page, run.end, y);
        if (!run.black || run.start >= m_r.right)
            return false;
        if (run.Width() >= kTrimThinRowSpacings * m_s)
            return false;
        const PageRun after = RowRunAt(m_page, run.end, y);
        return !after.black && after.end >= m_r.right;
    }

    const CRecognitionPage& m_page;
    LRect& m_r;
    double m_s;
    double m_limit;
};

} // namespace

bool CDynamicsRecognizer::Trim(LRect& r, int staff) const
{
    const StaffRecord* own = StaffOf(m_page, staff);
    const PageStaffTable* table = m_page.StaffTable();
    if (own == nullptr || table == nullptr || table->Count <= 0)
        return false;
    const double s = own->LineSpacing;
    const int x = (r.left + r.right) / 2;
    const StaffRecord& first = table->Staves[0];
    const StaffRecord& last = table->Staves[table->Count - 1];
    if (LinesAt(first, x).y[0] - r.bottom > kTrimStaffReachSpacings * first.LineSpacing)
        return false;
    if (r.top - LinesAt(last, x).y[kStaffLineCount - 1] > kTrimStaffReachSpacings * last.LineSpacing)
        return false;

    while (r.left < r.right && ColumnEmpty(m_page, r.left, r.top, r.bottom))
        ++r.left;
    if (r.left >= r.right)
        return false;
    const LRect offered = r;
    Trimmer grow(m_page, r, s);
    if (!grow.Grow()) {
        // The candidate's upper rows may hold the foot of a mark above it
        // that no ink of its own touches (an mf's tail beside the Ped.
        // under it), and the growth climbed that mark out of the limit:
        // the candidate is grown again from below that ink.
        const int below = RowBelowLooseInk(m_page, offered);
        if (below < 0)
            return false;
        r = offered;
        r.top = below;
        if (!grow.Grow())
            return false;
    }
    const int bottomLine = LinesAt(*own, (r.left + r.right) / 2).y[kStaffLineCount - 1];
    if (r.top < bottomLine && bottomLine < r.bottom - 1)
        return false;

    const std::vector<int> rows = Rows(m_page, r);
    const int half = static_cast<int>(rows.size()) / 2;
    int lastEmpty = -1;
    for (int i = 0; i < half; ++i)
        if (rows[static_cast<std::size_t>(i)] == 0)
            lastEmpty = i;
    if (lastEmpty > 0)
        r.top += lastEmpty;

    while (r.top < r.bottom && RowEmpty(m_page, r.top, r.left, r.right))
        ++r.top;
    while (r.bottom > r.top && RowEmpty(m_page, r.bottom - 1, r.left, r.right))
        --r.bottom;
    if (!grow.GrowRight())
        return false;
    while (r.right > r.left + 1 && ColumnEmpty(m_page, r.right - 1, r.top, r.bottom))
        --r.right;
    if (r.right <= r.left + 1)
        return false;
    if (!grow.GrowUp())
        return false;
    return r.bottom - r.top >= s;
}
