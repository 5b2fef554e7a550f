#include "images/image_memory.h"
#include "platform/message_box.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/recognition_strings.h"
#include "recognition/pages/staff_ends/staff_ends.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace
{

// The projection buffer holds max(Height, 4 RecSixth) counts.
constexpr int kBufferSixths = 4;
// Line correction: a line is a row run above the window's largest row
// count less 4 RecUnit, searched up to half a spacing less one row either
// way; a run of 2 RecUnit rows or more is no line and moves nothing.
constexpr int kLineDropUnits = 4;
constexpr int kThickRunUnits = 2;
// The chain of corrected lines is refused when at least three of the five
// lines (most of them) lie more than half a spacing from where the lines
// left of the breakpoint put them.
constexpr int kMostLines = 3;
// The breakpoint windows reach 4 RecUnit beyond the outer lines; the end
// windows are 2 RecSixth wide, the interior ones RecSixth either side.
constexpr int kRowMarginUnits = 4;
constexpr int kEndWindowSixths = 2;
// The left-end window starts 8 RecUnit before the first breakpoint; a
// dense stroke reaches the largest count less (RecUnit + 1) / 2, and dips
// of up to 2 columns do not end it.
constexpr int kLeftReachUnits = 8;
constexpr int kStrokeDipColumns = 2;
// The right-end window reaches 8 RecUnit beyond the last breakpoint; the
// closing stroke's columns come within RecUnit - (RecUnit + 2) / 4 of the
// largest count, gaps of 3 columns inside it bridged.
constexpr int kRightReachUnits = 8;
constexpr int kStrokeGapColumns = 3;
// A closing stroke's columns reach the largest count less RecUnit plus a
// quarter of it (rounded); a column at most max(RecUnit, a quarter spacing)
// black is white after the stroke.
constexpr int kClosingQuarterDivisor = 4;

// The counts of one measured window, by page column or row.
class CProjection
{
public:
    CProjection(const WindowCounts& measured, std::span<const std::int16_t> counts, bool columns)
        : m_measured(measured), m_counts(counts), m_bColumns(columns)
    {
    }
    int First() const { return m_bColumns ? m_measured.window.left : m_measured.window.top; }
    int End() const { return m_bColumns ? m_measured.window.right : m_measured.window.bottom; }
    bool Inside(int p) const { return p >= First() && p < End(); }
    int operator[](int p) const { return Inside(p) ? m_counts[p - First()] : 0; }
    int Max() const { return m_measured.max; }

private:
    WindowCounts m_measured;
    std::span<const std::int16_t> m_counts;
    bool m_bColumns;
};

// The row of the line nearest `expected` in `rows`: the middle of the
// first run of rows above `least` found within half a spacing less one row
// either way; -1 when there is none, or when that run is too thick for a
// line.
int LineRowNear(const CProjection& rows, int expected, int s, int least, int u)
{
    int hit = -1;
    for (int d = 0; d < s / 2 && hit < 0; ++d)
        for (const int row : {expected - d, expected + d})
            if (hit < 0 && rows.Inside(row) && rows[row] > least)
                hit = row;
    if (hit < 0)
        return -1;
    int top = hit;
    while (rows.Inside(top - 1) && rows[top - 1] >= least)
        --top;
    int bottom = hit + 1;
    while (rows.Inside(bottom) && rows[bottom] >= least)
        ++bottom;
    return bottom - top < kThickRunUnits * u ? (top + bottom) / 2 : -1;
}

// Corrects the y of the five lines of breakpoint `bp` in `window`, each
// looked for a spacing below the line above it. `predicted`, when given,
// holds where the staff's lines left of this breakpoint put its lines:
// when most corrected lines lie more than half a spacing from there, the
// chain started from a wrong first line (a stroke above the staff that its
// top line was followed onto moves every line below it a spacing up), and
// each line is looked for at its predicted row instead.
void CorrectLines(const CRecognitionPage& page, StaffBreakpoint& bp, const BarWindow& window, int s,
                  std::span<std::int16_t> counts, const std::int32_t* predicted)
{
    const CProjection rows(MeasureRows(page, window, counts), counts, false);
    if (rows.End() <= rows.First())
        return;
    const int u = page.RecUnit();
    const int c = rows.Max() - kLineDropUnits * u;
    for (int k = 0; k < kStaffLineCount; ++k) {
        const int y = LineRowNear(rows, k == 0 ? bp.y[0] : bp.y[k - 1] + s, s, c, u);
        if (y >= 0)
            bp.y[k] = y;
    }
    if (predicted == nullptr)
        return;
    int off = 0;
    for (int k = 0; k < kStaffLineCount; ++k)
        off += std::abs(bp.y[k] - predicted[k]) > s / 2 ? 1 : 0;
    if (off < kMostLines)
        return;
    for (int k = 0; k < kStaffLineCount; ++k) {
        const int y = LineRowNear(rows, predicted[k], s, c, u);
        bp.y[k] = y >= 0 ? y : predicted[k];
    }
}

// Where the lines of breakpoint `b` lie by the staff's breakpoints left of
// it: the corrected lines of breakpoint b - 1 moved by the drift between
// the two as the line set gave them (the median of the five lines' moves,
// so that one line the set followed astray does not count).
void PredictLines(const StaffBreakpoint& leftCorrected, const StaffBreakpoint& leftInput,
                  const StaffBreakpoint& input, std::int32_t (&predicted)[kStaffLineCount])
{
    std::int32_t moves[kStaffLineCount];
    for (int k = 0; k < kStaffLineCount; ++k)
        moves[k] = input.y[k] - leftInput.y[k];
    std::nth_element(std::begin(moves), std::begin(moves) + kStaffLineCount / 2, std::end(moves));
    for (int k = 0; k < kStaffLineCount; ++k)
        predicted[k] = leftCorrected.y[k] + moves[kStaffLineCount / 2];
}

// The rows of a breakpoint window: 4 RecUnit beyond the outer lines.
BarWindow BreakWindow(const CRecognitionPage& page, const StaffBreakpoint& bp, int left, int right)
{
    const int margin = kRowMarginUnits * page.RecUnit();
    return BarWindow{left, bp.y[0] - margin, right, bp.y[kStaffLineCount - 1] + margin};
}

// The left end behind a connector: a dense stroke, a white gap, and the
// column where black resumes.
void RefineLeftEnd(const CRecognitionPage& page, StaffRecord& staff, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    StaffBreakpoint& bp = staff.Breaks[0];
    const CProjection cols(MeasureColumns(page,
                                          BreakWindow(page, bp, bp.x - kLeftReachUnits * u,
                                                      bp.x + kEndWindowSixths * page.RecSixth()),
                                          counts),
                           counts, true);
    const int dense = cols.Max() - (u + 1) / 2;
    int x = cols.First();
    while (x < cols.End() && cols[x] < dense)
        ++x;
    if (x >= cols.End())
        return;
    // The stroke's right edge, across dips of up to two columns.
    for (;;) {
        int next = 0;
        for (int d = 1; d <= kStrokeDipColumns + 1 && next == 0; ++d)
            if (cols.Inside(x + d) && cols[x + d] >= dense)
                next = x + d;
        if (next == 0)
            break;
        x = next;
    }
    // Its fading side, the white gap, and the column where black resumes.
    ++x;
    while (x < cols.End() && cols[x] > 0)
        ++x;
    const int gap = x;
    while (x < cols.End() && cols[x] == 0)
        ++x;
    if (x == gap || x >= cols.End() - 1)
        return;
    staff.XStart = x;
    bp.x = x;
}

// The right end at a closing stroke.
void RefineRightEnd(const CRecognitionPage& page, StaffRecord& staff,
                    std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int s = staff.LineSpacing;
    StaffBreakpoint& bp = staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
    const int m = u > 2 ? (u + 1) / 2 : 2;
    const CProjection cols(
        MeasureColumns(page,
                       BarWindow{bp.x - kEndWindowSixths * page.RecSixth(), bp.y[0] - m,
                                 bp.x + kRightReachUnits * u, bp.y[kStaffLineCount - 1] + m},
                       counts),
        counts, true);
    const int left = cols.First();
    const int t = cols.Max() - u + (u + 2) / kClosingQuarterDivisor;
    int r = cols.End() - 1;
    while (r >= left && cols[r] < t)
        --r;
    if (r < left)
        return;
    // The stroke leftwards, across gaps of up to three columns.
    int x = r;
    for (;;) {
        int next = -1;
        for (int d = 1; d <= kStrokeGapColumns && next < 0; ++d)
            if (cols.Inside(x - d) && cols[x - d] >= t)
                next = x - d;
        if (next < 0)
            break;
        x = next;
    }
    const int l = x - 1;
    int g = l;
    while (g >= left && cols[g] > 0)
        --g;
    if (g >= left) {
        // A white column: the lines may stop before the gap.
        const int least = std::max(1, (u + 1) / 2);
        int sum = 0;
        int n = g - 1;
        for (; n >= left; --n)
            if (cols[n] > least && (sum += cols[n]) > 2 * u)
                break;
        if (n > left && n < g && g <= l && l < r) {
            staff.XEnd = n;
            bp.x = n;
        }
        return;
    }
    if (!(left < l && l < r))
        return;
    // The lines run into the stroke: the end is the first place after it
    // where two columns in a row are nearly white.
    const int white = std::max(u, (s + 2) / kClosingQuarterDivisor);
    int end = r;
    for (int c = left; c + 1 < cols.End(); ++c)
        if (cols[c] <= white && cols[c + 1] <= white) {
            end = std::max(c, r);
            break;
        }
    staff.XEnd = end;
    bp.x = end;
}

} // namespace

void RefineStaffEnds(const CRecognitionPage& page, PageStaffTable& table)
{
    const int size = std::max<int>(page.Height(), kBufferSixths * page.RecSixth());
    ImageBlock<std::int16_t> buffer = ImageAllocBlock<std::int16_t>(static_cast<std::size_t>(size), true);
    if (buffer == nullptr) {
        platform::ShowMessage(IDS_REC_LONG_RUNS_MEMORY, IDS_REC_MESSAGE_CAPTION, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
        return;
    }
    const std::span<std::int16_t> counts(buffer.get(), static_cast<std::size_t>(size));
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    for (int i = 0; i < count; ++i) {
        StaffRecord& staff = table.Staves[i];
        const int s = staff.LineSpacing;
        const int breaks = std::clamp(staff.BreakCount, 1, kMaxStaffBreaks);
        // The breakpoints as the line set gave them, to predict each one's
        // lines from those left of it.
        StaffBreakpoint input[kMaxStaffBreaks];
        std::copy(staff.Breaks, staff.Breaks + breaks, input);
        const auto predicted = [&](int b, std::int32_t (&lines)[kStaffLineCount]) {
            PredictLines(staff.Breaks[b - 1], input[b - 1], input[b], lines);
            return lines;
        };
        std::int32_t lines[kStaffLineCount];
        StaffBreakpoint& first = staff.Breaks[0];
        CorrectLines(
            page, first,
            BreakWindow(page, first, first.x, first.x + kEndWindowSixths * page.RecSixth()), s,
            counts, nullptr);
        RefineLeftEnd(page, staff, counts);
        for (int b = 1; b + 1 < breaks; ++b) {
            StaffBreakpoint& bp = staff.Breaks[b];
            CorrectLines(page, bp,
                         BreakWindow(page, bp, bp.x - page.RecSixth(), bp.x + page.RecSixth()), s,
                         counts, predicted(b, lines));
        }
        StaffBreakpoint& last = staff.Breaks[breaks - 1];
        CorrectLines(page, last,
                     BreakWindow(page, last, last.x - kEndWindowSixths * page.RecSixth(), last.x),
                     s, counts, breaks > 1 ? predicted(breaks - 1, lines) : nullptr);
        RefineRightEnd(page, staff, counts);
    }
    // The right-end marks, once more with a wider window when some staff
    // found its mark.
    bool anyMark = false;
    for (int i = 0; i < count; ++i)
        anyMark = FindStaffEndMarks(page, table.Staves[i], 0, counts) || anyMark;
    if (!anyMark)
        return;
    for (int i = 0; i < count; ++i)
        if (table.Staves[i].EndMarks[0] == 0)
            FindStaffEndMarks(page, table.Staves[i], kEndWindowSixths * page.RecSixth(), counts);
}
